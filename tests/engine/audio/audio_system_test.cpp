// The audio system on SDL's dummy driver: what it plays, at what volume, and how it stays quiet
// and alive when clips or the device are missing.
#include "engine/audio/audio_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "audio_test_files.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace cs::test {
namespace {

// Drives an AudioSystem over generated clips and checks it from two sides: what it reports
// (voices, the played() list, logged errors) and what the mixer really puts out, sampled with
// ListenPeak. Every test builds a fresh Rig, so mute, pause, volume and the played list never
// carry over. Listening happens in real time, about five mixer blocks a call, which is why sounds
// that must still be audible use the ten second tone, while the short blip serves where a clip has
// to loop or only be recorded.
size_t CountErrors(const LogCapture& capture) {
  size_t n = 0;
  for (const LogLine& line : capture.lines())
    n += line.level == LogLevel::kError ? 1 : 0;
  return n;
}

// The order of the members matters: audio comes last and so is destroyed first, while the clock it
// stamps frames from and the folder it reads still exist.
struct Rig {
  SoundsDir dir;
  Time clock;
  std::unique_ptr<AudioSystem> audio;
  explicit Rig(int channels = 16) {
    dir.WriteTone("tone", 10.0f);  // outlasts any test, however slow the machine
    dir.WriteTone("blip", 0.1f);
    AudioConfig config = DummyConfig(dir.path());
    config.channels = channels;
    audio = std::make_unique<AudioSystem>(clock, config);
  }
};

TEST(AudioSystem, OpensTheDummyDeviceAndPlays) {
  LogCapture capture;
  Rig rig;
  AudioSystem& audio = *rig.audio;
  ASSERT_TRUE(audio.isOpen());
  // The blip is 2205 samples at 22050 Hz. The 1 ms margin leaves room for rounding when it is
  // converted to the device's rate.
  EXPECT_NEAR(audio.ClipSeconds("blip"), 0.1f, 0.001f) << "decoded to the device's format";
  const SoundVoice voice = audio.PlayOneShot("tone", 1.0f);
  EXPECT_TRUE(audio.IsPlaying(voice));
  // 0.8 is the amplitude WriteTone uses by default, so volume 1 must neither raise nor lower it.
  EXPECT_NEAR(ListenPeak(audio), 0.8f, 0.05f) << "the clip reaches the output at full volume";
  audio.Stop(voice);
  EXPECT_FALSE(audio.IsPlaying(voice));
  // Exact zero is a fair demand here: ListenPeak discards the blocks that were in flight when Stop
  // was called.
  EXPECT_EQ(ListenPeak(audio), 0.0f);
  EXPECT_EQ(CountErrors(capture), 0u);
}

TEST(AudioSystem, UnusableSoundsLogOnceByNameAndPlayNothing) {
  struct Case {
    const char* name;
    const char* file;  // written into the sounds folder first, if not null
    const char* bytes;
    const char* message;
  };
  // The last two names must be refused for their form, before any lookup, so their message differs
  // from the "not found" of a well-formed name.
  const std::vector<Case> cases = {
      {"nope", nullptr, nullptr, "sound 'nope' not found"},
      {"broken", "broken.wav", "RIFF, but not really a wave file", "sound 'broken'"},
      {"../tone", nullptr, nullptr, "'../tone' must be a plain name"},
      {"/etc/passwd", nullptr, nullptr, "'/etc/passwd' must be a plain name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new system for each case, because it remembers which names it has already complained
    // about.
    Rig rig;
    // The system is already running when the file appears; that works because a clip is not read
    // until it is first asked for.
    if (c.file) rig.dir.Write(c.file, c.bytes);
    LogCapture capture;
    // Three plays, a Preload and a ClipSeconds make five requests for one bad name. A single error
    // line means the failure is remembered across all three entry points.
    for (int i = 0; i < 3; ++i)
      EXPECT_FALSE(rig.audio->PlayOneShot(c.name, 1.0f).valid());
    EXPECT_FALSE(rig.audio->Preload(c.name));
    EXPECT_EQ(rig.audio->ClipSeconds(c.name), 0.0f);
    EXPECT_EQ(CountErrors(capture), 1u) << "one line, however often it is asked for";
    EXPECT_TRUE(capture.Contains(LogLevel::kError, c.message));
    EXPECT_TRUE(rig.audio->played().empty());
    EXPECT_EQ(ListenPeak(*rig.audio), 0.0f);
  }
}

TEST(AudioSystem, OneShotsAreRecordedAtTheirClampedVolume) {
  struct Case {
    float asked;
    float recorded;
  };
  // NaN needs its own case because each comparison with it is false, so a plain min/max clamp can
  // let it through. Sounds clamped to 0 are still recorded, which keeps played() in step with this
  // table.
  const std::vector<Case> cases = {
      {0.5f, 0.5f},  {1.0f, 1.0f}, {0.0f, 0.0f},
      {-0.2f, 0.0f}, {3.0f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f},
  };
  Rig rig;
  for (size_t i = 0; i < cases.size(); ++i) {
    // One new frame per sound makes the recorded frame equal the case index: the first frame begun
    // is 0, the sixth is 5.
    rig.clock.BeginFrame(1.0f / 60);
    rig.audio->PlayOneShot("blip", cases[i].asked);
  }
  ASSERT_EQ(rig.audio->played().size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const PlayedSound& p = rig.audio->played()[i];
    SCOPED_TRACE(cases[i].asked);
    EXPECT_EQ(p.clip, "blip");
    EXPECT_EQ(p.volume, cases[i].recorded);
    EXPECT_EQ(p.frame, static_cast<int64_t>(i));
    EXPECT_FALSE(p.muted);
  }
  rig.audio->PlayOneShot("", 1.0f);
  EXPECT_EQ(rig.audio->played().size(), cases.size()) << "an empty name is no sound";
}

TEST(AudioSystem, TheVolumeScalesWhatIsHeard) {
  Rig rig;
  rig.audio->PlayOneShot("tone", 0.5f);
  EXPECT_NEAR(ListenPeak(*rig.audio), 0.4f, 0.03f);  // a 0.8 tone at half volume
}

TEST(AudioSystem, MuteSilencesPlayingAndNewSoundsAndUnmuteRestoresThem) {
  Rig rig;
  AudioSystem& audio = *rig.audio;
  const SoundVoice before = audio.PlayOneShot("tone", 0.5f);
  audio.SetMuted(true);
  EXPECT_EQ(ListenPeak(audio), 0.0f);
  EXPECT_TRUE(audio.IsPlaying(before)) << "muted, not stopped";
  const SoundVoice during = audio.PlayOneShot("tone", 0.25f);
  EXPECT_TRUE(audio.IsPlaying(during));
  // A muted sound still enters the record, flagged, so the list tells what the game asked for
  // rather than what was audible.
  EXPECT_TRUE(audio.played().back().muted);
  EXPECT_EQ(ListenPeak(audio), 0.0f);
  // With the first tone gone, only the second is left to hear after unmuting: 0.8 * 0.25 = 0.2.
  // Left running, it would mix in and spoil the figure.
  audio.Stop(before);
  audio.SetMuted(false);
  EXPECT_NEAR(ListenPeak(audio), 0.2f, 0.03f) << "the one started while muted, at its own volume";
}

TEST(AudioSystem, PauseHoldsEverythingAndResumeGoesOn) {
  Rig rig;
  AudioSystem& audio = *rig.audio;
  const SoundVoice voice = audio.PlayOneShot("tone", 1.0f);
  audio.Pause();
  // The repeated call finds the system already paused and must change nothing; the second Resume
  // below is its counterpart.
  audio.Pause();
  EXPECT_EQ(ListenPeak(audio), 0.0f);
  EXPECT_TRUE(audio.IsPlaying(voice)) << "held, to go on from where it was";
  EXPECT_FALSE(audio.PlayOneShot("blip", 1.0f).valid()) << "stale by the time the app is back";
  // Only the tone is listed. A one-shot refused during a pause is not recorded at all, unlike one
  // started while muted.
  EXPECT_EQ(audio.played().size(), 1u);
  audio.Resume();
  audio.Resume();
  EXPECT_NEAR(ListenPeak(audio), 0.8f, 0.05f);
}

TEST(AudioSystem, WhenEveryChannelIsBusyTheOldestOneShotGivesWay) {
  // Two channels, so the third play finds none free.
  Rig rig(2);
  AudioSystem& audio = *rig.audio;
  const SoundVoice first = audio.PlayOneShot("tone", 1.0f);
  const SoundVoice second = audio.PlayOneShot("tone", 1.0f);
  const SoundVoice third = audio.PlayOneShot("tone", 1.0f);
  ASSERT_TRUE(third.valid());
  EXPECT_FALSE(audio.IsPlaying(first));
  EXPECT_TRUE(audio.IsPlaying(second));
  EXPECT_TRUE(audio.IsPlaying(third));
  // The channel number is reused, so it cannot identify a sound by itself. A voice has to tell its
  // own sound from a later one on the same channel, which the stale Stop below relies on.
  EXPECT_EQ(third.channel, first.channel);
  audio.Stop(first);  // stale: must not cut off the sound that took its channel
  EXPECT_TRUE(audio.IsPlaying(third));
  audio.StopAll();
  EXPECT_FALSE(audio.IsPlaying(second));
  EXPECT_FALSE(audio.IsPlaying(third));
}

TEST(AudioSystem, MusicLoopsFollowsMuteAndWaitsOutAPause) {
  Rig rig;
  AudioSystem& audio = *rig.audio;
  audio.PlayMusic("blip", /*loop=*/true);
  // 0.1 s of clip; listening this long lets it end several times over.
  ASSERT_TRUE(WaitForBlocks(audio, 20));
  EXPECT_TRUE(audio.musicPlaying());
  EXPECT_GT(ListenPeak(audio), 0.5f);
  audio.SetMuted(true);
  EXPECT_EQ(ListenPeak(audio), 0.0f);
  audio.SetMuted(false);
  audio.SetMusicVolume(0.5f);
  EXPECT_NEAR(ListenPeak(audio), 0.4f, 0.03f);
  audio.StopMusic();
  EXPECT_FALSE(audio.musicPlaying());
  EXPECT_EQ(ListenPeak(audio), 0.0f);

  audio.Pause();
  // Music asked for during a pause is kept and begins on Resume, whereas a one-shot is dropped.
  // The volume of 0.5 set earlier outlives StopMusic, so 0.8 * 0.5 = 0.4 is heard.
  audio.PlayMusic("tone", true);
  EXPECT_EQ(ListenPeak(audio), 0.0f);
  audio.Resume();
  EXPECT_NEAR(ListenPeak(audio), 0.4f, 0.03f) << "started on return, at the music volume";
}

TEST(AudioSystem, PlaysSilentWhenTheDeviceCannotBeHad) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<AudioSystem>(Rig&)> make;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"unknown driver",
       [](Rig& rig) {
         // Gives the device up first; otherwise this would fail for the same reason as the next
         // case.
         rig.audio.reset();
         AudioConfig config = DummyConfig(rig.dir.path());
         config.driver = "no-such-driver";
         return std::make_unique<AudioSystem>(rig.clock, config);
       },
       "the game plays silent"},
      {"device already held",
       [](Rig& rig) {
         // The rig's own system stays alive and open, which is what makes this second one fail.
         return std::make_unique<AudioSystem>(rig.clock, DummyConfig(rig.dir.path()));
       },
       "already holds the device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    // Capturing begins before the system is made, since the error counted below comes from its
    // construction.
    LogCapture capture;
    std::unique_ptr<AudioSystem> silent = c.make(rig);
    EXPECT_FALSE(silent->isOpen());
    EXPECT_EQ(CountErrors(capture), 1u);
    EXPECT_TRUE(capture.Contains(LogLevel::kError, c.message));

    // Every call still works; shipped clips are still known, missing ones still reported.
    EXPECT_TRUE(silent->Preload("tone"));
    EXPECT_FALSE(silent->PlayOneShot("tone", 0.5f).valid());
    // No voice comes back, yet the request is recorded with its volume, so game code can be
    // checked without a device.
    ASSERT_EQ(silent->played().size(), 1u);
    EXPECT_EQ(silent->played()[0].volume, 0.5f);
    capture.Clear();
    silent->PlayOneShot("nope", 1.0f);
    EXPECT_TRUE(capture.Contains(LogLevel::kError, "sound 'nope' not found"));
    silent->SetMuted(true);
    silent->SetMuted(false);
    silent->Pause();
    // Asked for while paused, so Resume has to cope with pending music and no device to play it
    // on.
    silent->PlayMusic("tone", true);
    silent->Resume();
    EXPECT_FALSE(silent->musicPlaying());
    silent->SetMusicVolume(0.3f);
    silent->StopMusic();
    silent->StopAll();
    // A voice built by hand, as the play above returned no valid one to stop.
    silent->Stop(SoundVoice{0, 1});
    EXPECT_EQ(silent->ClipSeconds("tone"), 0.0f);
  }
}

TEST(AudioSystem, PreloadAllDecodesTheFolderOnceAndReportsTheBroken) {
  Rig rig;
  rig.dir.Write("broken.ogg", "not an ogg");
  // Neither counted nor reported: the single error below belongs to broken.ogg, so files that are
  // not sounds are passed over.
  rig.dir.Write("notes.txt", "not a sound at all");
  LogCapture capture;
  EXPECT_EQ(rig.audio->PreloadAll(), 2);  // tone, blip
  EXPECT_EQ(CountErrors(capture), 1u);
  EXPECT_TRUE(capture.Contains(LogLevel::kError, "sound 'broken'"));
  // The result is the number of usable clips, not of newly decoded ones, so a repeat gives 2
  // again.
  EXPECT_EQ(rig.audio->PreloadAll(), 2);
  EXPECT_EQ(CountErrors(capture), 1u) << "already known: nothing read, nothing said again";
}

}  // namespace
}  // namespace cs::test
