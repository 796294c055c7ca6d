// The game's services in the shipped game: the saved record on a first run, the switches kept
// only at quit, and a reload of the game scene behind its cover with the kept managers.
#include <gtest/gtest.h>

#include "engine/platform/haptics.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_image.h"
#include "game/flow/game_master.h"
#include "game/fx/effect_manager.h"
#include "game/fx/pool_controller.h"
#include "game/services/manager_data.h"
#include "game/ui/ui_all_game.h"
#include "tests/app/game_fixture.h"

namespace cs::app {
namespace {

using curveshot::EffectManager;
using curveshot::GameMaster;
using curveshot::ManagerData;
using curveshot::PoolController;
using curveshot::TypePool;
using curveshot::UIAllGame;

// Counts only the top level of the world. An object that has asked to be destroyed can still be
// listed there, so it is skipped; otherwise a duplicate on its way out would count as a second
// one.
int RootsNamed(World& world, std::string_view name) {
  int n = 0;
  for (size_t i = 0; i < world.rootCount(); ++i)
    if (world.root(i)->name() == name && !world.root(i)->destroyRequested()) ++n;
  return n;
}

TEST_F(GameScenario, AFirstRunStartsAtLevelOneWithBothSwitchesOnAndSavesTheDefaultRecord) {
  Play();
  EXPECT_EQ(Manager().CurrentIndexLevel(), 0);
  EXPECT_TRUE(curveshot::SoundManager::AllowSound);
  EXPECT_TRUE(Haptics::Of(session_->world())->enabled());
  // Opens the same folder a second time while the game is still running, so what it reads was
  // written during the start and not by a quit.
  StoreResult other = KeyValueStore::Open(DataDir());
  EXPECT_EQ(other.store->GetString("DataGame_", ""),
            R"({"level":0,"money":0.0,"IsHapic":true,"IsSound":true})");
  EXPECT_FALSE(other.store->HasKey("sound")) << "the switches are written only at quit";
}

TEST_F(GameScenario, SoundOffIsKeptOnlyByAQuitAndTheNextRunStartsSilent) {
  Play();
  session_->Frame();
  Hud().btnSound->Click();
  ASSERT_FALSE(curveshot::SoundManager::AllowSound);
  // Half a second of play gives a delayed write the chance to show up before the store is checked.
  session_->Frames(30);
  {
    // What a killed process leaves behind: nothing was written since the start.
    StoreResult killed = KeyValueStore::Open(DataDir());
    EXPECT_EQ(killed.store->GetInt("sound", -1), -1);
  }
  session_->Quit();
  session_.reset();
  // AllowSound is static and outlives the session. Setting it back to true means that the false
  // seen after the next start can only have come from the store.
  curveshot::SoundManager::AllowSound = true;
  Play();
  EXPECT_FALSE(curveshot::SoundManager::AllowSound) << "restored from the store";
}

TEST_F(GameScenario, AReloadHidesThePoolsAndSwapsTheSceneBehindTheCoverKeepingTheManagers) {
  Play();
  World& world = session_->world();
  ManagerData* data = ManagerData::I();
  PoolController* pool = PoolController::I();
  GameMaster* master = GameMaster::I();
  UIAllGame* loader = UIAllGame::I();
  ASSERT_TRUE(data && pool && master && loader && EffectManager::I());
  EXPECT_EQ(master->TypeStateGame(), curveshot::TypeStateGame::Lobby);
  // Differs from the 0 of a first run, so a record created anew by the reload would be noticed.
  data->GameData().level = 4;  // state the reload must not lose
  SceneObject* ball = pool->GetObjectByType(TypePool::miniball, {0, 1, 0}, Quat(1, 0, 0, 0));
  // Kept only to compare addresses; it must not be dereferenced after the reload, which replaces
  // this manager.
  const GameManager* before = &Manager();

  // The checks right after this call run before any frame, so hiding the pool and showing the
  // cover must happen inside it. The scene itself is swapped during the frames that follow.
  master->ReloadGame();
  EXPECT_FALSE(ball->activeSelf()) << "pooled objects are hidden first";
  UiImage* cover = loader->_loadingScene.get();
  ASSERT_NE(cover, nullptr);
  EXPECT_TRUE(cover->object().activeSelf());
  session_->Frames(30);
  EXPECT_NEAR(cover->color.a, 1, 1e-3f) << "opaque after 0.5 s";
  ASSERT_NE(GameManager::Instance(), nullptr);
  EXPECT_NE(GameManager::Instance(), before) << "the game scene was loaded again";

  EXPECT_EQ(ManagerData::I(), data);
  EXPECT_EQ(ManagerData::I()->GameData().level, 4);
  EXPECT_EQ(PoolController::I(), pool);
  EXPECT_EQ(GameMaster::I(), master);
  EXPECT_EQ(UIAllGame::I(), loader);
  // The first six are kept managers whose new copies must go; for Game it is the old object that
  // must be gone and the new one present.
  for (const char* name : {"ManagerData", "PoolController", "EffectManager", "GameMaster",
                           "GamePlayControl", "UIAllGame", "Game"})
    EXPECT_EQ(RootsNamed(world, name), 1) << name << ": the reloaded copy removed itself";

  session_->Frames(60);  // 1.5 s
  EXPECT_TRUE(cover->object().activeSelf());
  // At 60 frames a second, 30 + 60 + 31 = 121 frames have passed, one more than the 120 that make
  // 2 seconds.
  session_->Frames(31);  // past 2 s
  EXPECT_FALSE(cover->object().activeSelf()) << "uncovered 2 s after the call";
  // The level being played stays at 0 although the kept record says 4, so the reload does not take
  // its level from that record.
  EXPECT_EQ(Manager().CurrentIndexLevel(), 0);
  EXPECT_NE(Manager().CurrentLevel(), nullptr) << "and the game plays on";
}

}  // namespace
}  // namespace cs::app
