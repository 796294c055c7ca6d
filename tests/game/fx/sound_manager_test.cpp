// One-shot sounds: one short-lived object each, none at all while the sound switch is off.
// Background music: one looping source per level start, faded in, faded out on a failure.
#include "game/fx/sound_manager.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine/audio/music_player.h"
#include "engine/audio/sound_player.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_system.h"
#include "tests/engine/ui/ui_rig.h"

namespace curveshot::test {
namespace {

// A world with tweens, audio and one SoundManager whose clips are named. The manager and audio
// pointers refer to things the world owns, so they are valid only as long as it keeps them. Tests
// observe sound through the audio system's record of what was played and through the manager's
// child objects.
struct SoundRig {
  explicit SoundRig(uint64_t seed = 1) : world(seed) {
    world.AddSystem(std::make_unique<cs::TweenSystem>());
    cs::AudioConfig config;
    config.soundsDir = cs::test::RepoContentDir() + "/sounds";
    config.driver = "dummy";
    audio = &world.AddSystem(std::make_unique<cs::AudioSystem>(world.time(), config));
    sounds = world.CreateObject("Sound")->AddComponent<SoundManager>();
    sounds->win.name = "win_jingle";
    sounds->doneDraw.name = "whoosh";
    sounds->hits.resize(2);
    sounds->hits[0].name = "hit_thud";
    sounds->hits[1].name = "hit_thud_2";
  }
  // AllowSound is static and would stay off for later tests. Restoring it in the destructor also
  // covers a test that a failed ASSERT ends early.
  ~SoundRig() { SoundManager::AllowSound = true; }
  // One-shot sounds and the music source are all children of the manager, so this count covers
  // both.
  size_t Objects() const { return sounds->object().childCount(); }
  cs::MusicPlayer* Music() const { return sounds->audioSourceBG.get(); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i)
      world.RunFrame(1.0f / 60);
  }
  void Seconds(float seconds) {
    // Adding 0.5 rounds to the nearest frame. 1.05 s is 63 frames, but the float product may fall
    // just under 63 and would then be cut to 62.
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i)
      world.RunFrame(1.0f / 60);
  }

  cs::World world;
  cs::AudioSystem* audio = nullptr;
  SoundManager* sounds = nullptr;
};

TEST(SoundManager, PlaysNothingAndCreatesNothingWhileSoundIsOff) {
  SoundRig rig;
  SoundManager::AllowSound = false;
  rig.sounds->PlayHit();
  rig.sounds->PlayShoot();
  rig.sounds->PlayWin();
  rig.sounds->PlayHitSpike();
  // Both checks are needed: the first rules out silent objects being created, the second a sound
  // played without an object.
  EXPECT_EQ(rig.Objects(), 0u);
  EXPECT_TRUE(rig.audio->played().empty());
}

TEST(SoundManager, EachSoundIsItsOwnObjectForItsLifetime) {
  SoundRig rig;
  rig.sounds->PlayHit();
  rig.sounds->PlayHit();
  rig.sounds->PlayShoot();
  rig.sounds->PlayWin();
  ASSERT_EQ(rig.Objects(), 4u) << "two hits in one frame are two objects";
  for (size_t i = 0; i < 2; ++i) {
    const auto* player = rig.sounds->object().child(i)->GetComponent<cs::SoundPlayer>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->volume, 0.5f);
    // The clip of a hit is picked at random from the two, so either name is right.
    EXPECT_TRUE(player->clip.name == "hit_thud" || player->clip.name == "hit_thud_2")
        << player->clip.name;
  }
  ASSERT_TRUE(rig.audio->isOpen());
  // The record keeps the order of the calls: entries 0 and 1 are the hits, 2 is the throw and 3
  // the win.
  ASSERT_EQ(rig.audio->played().size(), 4u);
  EXPECT_EQ(rig.audio->played()[1].volume, 0.5f);
  EXPECT_EQ(rig.audio->played()[2].clip, "whoosh");
  EXPECT_EQ(rig.audio->played()[2].volume, 1.0f);
  EXPECT_EQ(rig.audio->played()[3].clip, "win_jingle");

  // 63 frames pass the 1 s life of the hits and the throw but not the 2 s of the win. The second
  // wait brings the total to 2.05 s, which ends that as well.
  rig.Seconds(1.05f);
  ASSERT_EQ(rig.Objects(), 1u) << "hits and the throw live 1 s";
  EXPECT_EQ(rig.sounds->object().child(0)->GetComponent<cs::SoundPlayer>()->clip.name,
            "win_jingle");
  rig.Seconds(1.0f);
  EXPECT_EQ(rig.Objects(), 0u) << "the win lives 2 s";
}

TEST(SoundManager, ThrowsAndHitsVaryWithoutShiftingTheWorldsRandomDraws) {
  SoundRig rig(7);
  rig.sounds->doneDrawPitches.resize(3);
  for (int i = 0; i < 3; ++i)
    rig.sounds->doneDrawPitches[static_cast<size_t>(i)].name = "whoosh_" + std::to_string(i + 2);
  // This is a copy of the generator's state before any sound. If even one of the 80 sounds below
  // drew from the world's generator, the two would no longer agree on the next number.
  cs::Random untouched = rig.world.random();
  for (int i = 0; i < 40; ++i) {
    rig.sounds->PlayShoot();
    rig.sounds->PlayHit();
  }
  EXPECT_EQ(rig.world.random().NextU32(), untouched.NextU32())
      << "the simulation draws the same numbers with sound or without";

  std::set<std::string_view> throws, hits;
  // Volume tells the two kinds apart, since hits play at 0.5 and throws at 1. The exact comparison
  // works because 0.5 has an exact binary form. The fixed seed 7 makes the picks repeatable, so
  // whether 40 rounds reach every clip is not left to chance.
  for (const cs::PlayedSound& p : rig.audio->played())
    (p.volume == 0.5f ? hits : throws).insert(p.clip);
  EXPECT_EQ(throws.size(), 4u) << "doneDraw and its three pitches";
  EXPECT_EQ(hits.size(), 2u);
}

// A replayed run sounds the same.
TEST(SoundManager, TheSameSeedPicksTheSameSounds) {
  std::vector<std::string> runs[2];
  for (auto& run : runs) {
    // Each run needs a fresh rig, because continuing in one world would go on from wherever the
    // first run's picks had stopped.
    SoundRig rig(42);
    for (int i = 0; i < 12; ++i)
      rig.sounds->PlayHit();
    for (const cs::PlayedSound& p : rig.audio->played())
      run.emplace_back(p.clip);
  }
  EXPECT_EQ(runs[0], runs[1]);
  // Without this, two empty records would also count as equal.
  EXPECT_EQ(runs[0].size(), 12u);
}

TEST(SoundManager, PlayBGLoopsTheLevelsMusicOnItsOwnSourceAndFadesItIn) {
  SoundRig rig;
  rig.sounds->BG.name = "music/harbour";
  rig.sounds->PlayBG();
  cs::MusicPlayer* music = rig.Music();
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->object().parent(), &rig.sounds->object());
  EXPECT_EQ(music->clip.name, "music/harbour");
  EXPECT_TRUE(music->loop);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(rig.audio->musicClip(), "music/harbour");
  EXPECT_EQ(music->volume, 0.0f) << "it fades in from silence";
  rig.Seconds(SoundManager::kFadeInBG);
  EXPECT_FLOAT_EQ(music->volume, rig.sounds->volumeBG);
  EXPECT_FLOAT_EQ(rig.audio->musicVolume(), rig.sounds->volumeBG);

  // A second request for the clip that is already playing, as on a restarted level, must keep the
  // same source and not begin the loop again.
  rig.sounds->PlayBG();
  EXPECT_EQ(rig.Music(), music) << "the same loop plays on";
  EXPECT_TRUE(rig.audio->IsPlaying(music->voice()));

  // The voice is copied out because the next PlayBG with another clip destroys the old source,
  // after which the music pointer must not be used.
  const cs::MusicVoice harbour = music->voice();
  rig.sounds->BG.name = "music/snow";
  rig.sounds->PlayBG();
  cs::MusicPlayer* next = rig.Music();
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(rig.audio->IsPlaying(harbour));
  EXPECT_TRUE(next->isPlaying());
  EXPECT_EQ(rig.audio->musicClip(), "music/snow");
  EXPECT_EQ(rig.Objects(), 1u) << "another loop replaces the old one at once";
}

TEST(SoundManager, StopBGFadesTheMusicOutOverHalfASecondOfGameTimeThenDestroysIt) {
  SoundRig rig;
  rig.sounds->BG.name = "music/harbour";
  rig.sounds->PlayBG();
  // Part of the fade-in has to run first, so that the fade-out starts from an audible volume and
  // the ratio below means something.
  rig.Seconds(0.5f);
  cs::MusicPlayer* music = rig.Music();
  ASSERT_NE(music, nullptr);
  const float start = music->volume;

  // Half speed separates game time from frame count: 30 frames advance the fade by only 30/60 *
  // 0.5 = 0.25 s. A fade on real time would already be over.
  rig.world.time().SetTimeScale(0.5f);
  rig.sounds->StopBG();
  rig.Frames(30);  // 0.25 s of game time
  // Halfway through with the default easing (out-quad): three quarters of the way down.
  EXPECT_NEAR(music->volume, start * 0.25f, 0.01f);
  rig.sounds->StopBG();  // a second one while it fades changes nothing
  rig.world.time().SetTimeScale(1.0f);
  // These 14 frames at full speed bring the fade to about 0.483 s of 0.5. One thirtieth of the
  // time is left, and out-quad squares that, so roughly 0.001 of the starting volume remains:
  // above zero, yet under 0.01.
  rig.Frames(14);
  ASSERT_EQ(rig.Music(), music) << "still fading";
  EXPECT_GT(music->volume, 0.0f);
  EXPECT_LT(music->volume, 0.01f);
  // Ending exactly here also shows that the second StopBG did not restart the fade, which would
  // have kept the source alive for longer. From now on the music pointer is stale, so the checks
  // go through rig.Music().
  rig.Frames(1);  // 0.5 s of game time since the first StopBG
  EXPECT_EQ(rig.Music(), nullptr) << "its object is gone";
  EXPECT_EQ(rig.Objects(), 0u);
  EXPECT_FALSE(rig.audio->musicPlaying());

  rig.sounds->StopBG();  // nothing left to stop
  rig.sounds->PlayBG();  // the retry starts it again
  ASSERT_NE(rig.Music(), nullptr);
  EXPECT_TRUE(rig.Music()->isPlaying());
}

TEST(SoundManager, ANewLevelDuringTheFadeOutStartsItsMusicAtOnce) {
  SoundRig rig;
  rig.sounds->BG.name = "music/harbour";
  rig.sounds->PlayBG();
  rig.Seconds(0.5f);
  rig.sounds->StopBG();
  // Ten frames are about 0.17 s, so the half-second fade is still running when the next level asks
  // for its music.
  rig.Frames(10);
  rig.sounds->PlayBG();
  cs::MusicPlayer* music = rig.Music();
  ASSERT_NE(music, nullptr);
  // The abandoned fade would have ended about 0.33 s into this second. Had its final step
  // survived, it would have destroyed the new source or pulled its volume down.
  rig.Seconds(1.0f);
  EXPECT_EQ(rig.Music(), music) << "the old fade's end does not take the new music with it";
  EXPECT_TRUE(music->isPlaying());
  EXPECT_FLOAT_EQ(music->volume, rig.sounds->volumeBG);
  EXPECT_EQ(rig.Objects(), 1u);
}

TEST(SoundManager, AWinDucksTheMusicUnderTheJingle) {
  SoundRig rig;
  rig.sounds->BG.name = "music/harbour";
  rig.sounds->PlayBG();
  rig.Seconds(0.5f);
  rig.sounds->PlayWin();
  rig.Seconds(0.5f);
  ASSERT_NE(rig.Music(), nullptr);
  EXPECT_TRUE(rig.Music()->isPlaying());
  // The win lowers the music to half of volumeBG and leaves it playing, in contrast to StopBG,
  // which ends by destroying the source.
  EXPECT_FLOAT_EQ(rig.Music()->volume, rig.sounds->volumeBG * 0.5f);
}

TEST(SoundManager, TheSoundSwitchSilencesTheMusicAtOnceAndBringsItBack) {
  SoundRig rig;
  rig.sounds->BG.name = "music/harbour";
  SoundManager::AllowSound = false;
  rig.Frames(1);
  // The request is made while sound is off. It starts nothing, but the manager has to remember it,
  // because no second PlayBG follows when the switch comes back on.
  rig.sounds->PlayBG();
  rig.Frames(1);
  EXPECT_EQ(rig.Music(), nullptr) << "no music when sound is off as the level starts";
  EXPECT_EQ(rig.Objects(), 0u);
  EXPECT_FALSE(rig.audio->musicPlaying());

  SoundManager::AllowSound = true;
  // The test only assigns the flag, so the manager picks up the change while a frame runs; without
  // that frame there would be no music yet.
  rig.Frames(1);
  ASSERT_NE(rig.Music(), nullptr) << "on again: the level's music starts";
  EXPECT_TRUE(rig.Music()->isPlaying());

  SoundManager::AllowSound = false;
  rig.Frames(1);
  EXPECT_EQ(rig.Music(), nullptr) << "off: silent at once";
  EXPECT_FALSE(rig.audio->musicPlaying());

  // No source exists at this point, yet the call still matters: it has to cancel the remembered
  // request, or switching sound on would bring back the music of a failed level.
  rig.sounds->StopBG();  // the level fails while sound is off
  SoundManager::AllowSound = true;
  rig.Frames(1);
  EXPECT_EQ(rig.Music(), nullptr) << "a failed level's music stays stopped";
}

TEST(SoundManager, TheFirstManagerStaysTheInstanceUntilItIsDestroyed) {
  SoundRig rig;
  SoundManager* second = rig.world.CreateObject("Second")->AddComponent<SoundManager>();
  EXPECT_EQ(SoundManager::Instance(), rig.sounds);
  // This frees the manager, so rig.sounds must not be used after this line. The second manager is
  // still alive but does not move up: the place stays empty until another manager is created.
  rig.world.DestroyNow(&rig.sounds->object());
  EXPECT_EQ(SoundManager::Instance(), nullptr) << "a destroyed manager is no instance";
  SoundManager* third = rig.world.CreateObject("Third")->AddComponent<SoundManager>();
  EXPECT_EQ(SoundManager::Instance(), third) << "the next one created takes over";
  EXPECT_NE(second, third);
}

}  // namespace
}  // namespace curveshot::test
