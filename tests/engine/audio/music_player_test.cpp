// MusicPlayer: the looping source of background music on the audio system's one music stream.
#include "engine/audio/music_player.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio_test_files.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace cs::test {
namespace {

// Checks how MusicPlayer components share the audio system's single music stream: a player starts
// its clip when its object becomes active, a later player takes the stream over, and from then on
// the earlier one must have no effect on it. The stage adds two clips to the common world fixture,
// a short one to hear loop or end and a long one that outlasts a test. State is read through the
// player, the audio system and the mixer's output.
struct Stage : PlayerStage {
  Stage() {
    std::filesystem::create_directory(dir.path() + "/music");
    dir.WriteTone("music/theme", 0.2f);  // short, so that listening hears it loop
    dir.WriteTone("music/other", 10.0f);
  }
  MusicPlayer* Make(const char* clip, float volume, bool loop = true) {
    return Add<MusicPlayer>("Music", clip, volume, [loop](MusicPlayer& p) { p.loop = loop; });
  }
};

TEST(MusicPlayer, LoopsItsClipAtItsVolumeAndFollowsVolumeChanges) {
  Stage s;
  MusicPlayer* p = s.Make("music/theme", 0.5f);
  ASSERT_TRUE(s.audio->isOpen());
  // Twenty blocks last about 460 ms, more than two passes of the clip, so one that did not loop
  // would have ended.
  ASSERT_TRUE(WaitForBlocks(*s.audio, 20)) << "0.2 s of clip, listened to for longer";
  EXPECT_TRUE(p->isPlaying()) << "it loops";
  EXPECT_EQ(s.audio->musicClip(), "music/theme");
  EXPECT_NEAR(ListenPeak(*s.audio), 0.4f, 0.03f) << "a 0.8 tone at half volume";
  p->SetVolume(0.25f);
  EXPECT_NEAR(ListenPeak(*s.audio), 0.2f, 0.03f);
  p->SetVolume(0.0f);
  // Volume 0 must silence the stream without ending it, so that a later volume change can bring
  // the music back.
  EXPECT_EQ(ListenPeak(*s.audio), 0.0f);
  EXPECT_TRUE(p->isPlaying()) << "silent, still playing";
  EXPECT_TRUE(p->object().SendMessage("Stop"));
  EXPECT_FALSE(p->isPlaying());
  EXPECT_EQ(s.audio->musicClip(), "");
}

TEST(MusicPlayer, WithoutLoopItPlaysOnce) {
  Stage s;
  MusicPlayer* p = s.Make("music/theme", 1.0f, /*loop=*/false);
  EXPECT_TRUE(p->isPlaying());
  // The same wait as in the looping test, so the loop flag alone accounts for the different
  // outcome.
  ASSERT_TRUE(WaitForBlocks(*s.audio, 20));
  EXPECT_FALSE(p->isPlaying());
}

// Fading one level's music out while the next one's starts must not cut the new one off.
TEST(MusicPlayer, TheLastOneStartedOwnsTheStream) {
  struct Case {
    const char* name;
    // Each entry does something to the replaced player that would stop or silence the stream if it
    // still owned it.
    void (*touchOld)(World&, MusicPlayer&);
  };
  const std::vector<Case> cases = {
      {"stopped", [](World&, MusicPlayer& p) { p.Stop(); }},
      {"turned down", [](World&, MusicPlayer& p) { p.SetVolume(0.0f); }},
      {"destroyed", [](World& w, MusicPlayer& p) { w.Destroy(&p.object()); }},
      {"deactivated", [](World&, MusicPlayer& p) { p.object().SetActive(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage s;
    MusicPlayer* old = s.Make("music/theme", 1.0f);
    // Starting the second player is what takes the stream from the first; nobody stops the old one
    // explicitly.
    MusicPlayer* now = s.Make("music/other", 0.5f);
    EXPECT_FALSE(old->isPlaying()) << "replaced";
    c.touchOld(s.world, *old);
    // Lets the world finish whatever the change left for the frame, such as a destruction, before
    // the newer music is checked.
    s.Frame();
    EXPECT_TRUE(now->isPlaying());
    EXPECT_EQ(s.audio->musicClip(), "music/other");
    // 0.8 * 0.5 = 0.4. The old player's volume would give 0.8 if it still applied, and 0 after it
    // was turned down.
    EXPECT_NEAR(ListenPeak(*s.audio), 0.4f, 0.03f) << "at the newer player's volume";
  }
}

TEST(MusicPlayer, ItsMusicEndsWithItsObject) {
  struct Case {
    const char* name;
    void (*end)(World&, MusicPlayer&);
  };
  const std::vector<Case> cases = {
      {"destroyed", [](World& w, MusicPlayer& p) { w.Destroy(&p.object()); }},
      {"deactivated", [](World&, MusicPlayer& p) { p.object().SetActive(false); }},
      {"disabled", [](World&, MusicPlayer& p) { p.SetEnabled(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage s;
    MusicPlayer* p = s.Make("music/other", 1.0f);
    // Kept aside because the player may be gone after the frame below, and must not be asked for
    // its voice then.
    const MusicVoice voice = p->voice();
    ASSERT_TRUE(s.audio->IsPlaying(voice));
    c.end(s.world, *p);
    s.Frame();
    EXPECT_FALSE(s.audio->IsPlaying(voice));
    EXPECT_FALSE(s.audio->musicPlaying());
  }
}

TEST(MusicPlayer, WithoutAnAudioSystemOrAClipItIsQuiet) {
  LogCapture capture;
  {
    // This world has no audio system added, so the player finds nothing to play on.
    World world;
    auto* p = world.CreateObject("Music")->AddComponent<MusicPlayer>();
    p->clip.name = "music/theme";
    p->Play();
    p->SetVolume(0.5f);
    EXPECT_FALSE(p->isPlaying());
    // The field keeps the new volume even with no stream to apply it to.
    EXPECT_EQ(p->volume, 0.5f);
  }
  Stage s;
  MusicPlayer* p = s.Make("", 1.0f);
  EXPECT_FALSE(p->isPlaying());
  EXPECT_FALSE(s.audio->musicPlaying());
  // Neither a missing audio system nor an empty clip name counts as an error; the capture has
  // covered both cases.
  EXPECT_TRUE(capture.lines().empty());
  // A name that is set but has no file is a mistake in the content, so this one must be logged.
  p->clip.name = "music/missing";
  p->Play();
  EXPECT_FALSE(p->voice().valid());
  EXPECT_TRUE(capture.Contains(LogLevel::kError, "music 'music/missing' not found"));
}

}  // namespace
}  // namespace cs::test
