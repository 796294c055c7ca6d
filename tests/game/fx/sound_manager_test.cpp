// One-shot sounds: one short-lived object each, none at all while the sound switch is off.
#include "game/fx/sound_manager.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine/audio/sound_player.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_system.h"
#include "tests/engine/ui/ui_rig.h"

namespace curveshot::test {
namespace {

struct SoundRig {
  SoundRig() {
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
  ~SoundRig() { SoundManager::AllowSound = true; }
  size_t Objects() const { return sounds->object().childCount(); }
  void Seconds(float seconds) {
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
    EXPECT_TRUE(player->clip.name == "hit_thud" || player->clip.name == "hit_thud_2")
        << player->clip.name;
  }
  ASSERT_TRUE(rig.audio->isOpen());
  ASSERT_EQ(rig.audio->played().size(), 4u);
  EXPECT_EQ(rig.audio->played()[1].volume, 0.5f);
  EXPECT_EQ(rig.audio->played()[2].clip, "whoosh");
  EXPECT_EQ(rig.audio->played()[2].volume, 1.0f);
  EXPECT_EQ(rig.audio->played()[3].clip, "win_jingle");

  rig.Seconds(1.05f);
  ASSERT_EQ(rig.Objects(), 1u) << "hits and the throw live 1 s";
  EXPECT_EQ(rig.sounds->object().child(0)->GetComponent<cs::SoundPlayer>()->clip.name,
            "win_jingle");
  rig.Seconds(1.0f);
  EXPECT_EQ(rig.Objects(), 0u) << "the win lives 2 s";
}

TEST(SoundManager, TheFirstManagerStaysTheInstanceUntilItIsDestroyed) {
  SoundRig rig;
  SoundManager* second = rig.world.CreateObject("Second")->AddComponent<SoundManager>();
  EXPECT_EQ(SoundManager::Instance(), rig.sounds);
  rig.world.DestroyNow(&rig.sounds->object());
  EXPECT_EQ(SoundManager::Instance(), nullptr) << "a destroyed manager is no instance";
  SoundManager* third = rig.world.CreateObject("Third")->AddComponent<SoundManager>();
  EXPECT_EQ(SoundManager::Instance(), third) << "the next one created takes over";
  EXPECT_NE(second, third);
}

}  // namespace
}  // namespace curveshot::test
