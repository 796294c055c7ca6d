// Whole levels with enemies, a boss, hostages and drums, played from aimed touches on the small
// test levels of tests/content/game_levels: a full win, and each way of losing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/ui/ui_image.h"
#include "game/flow/block_controller.h"
#include "game/flow/game_state_trace.h"
#include "game/opponents/enemy_controller.h"
#include "game/opponents/hostage_controller.h"
#include "game/opponents/obstacles_controller.h"
#include "game/ui/bullet_limit_controller.h"
#include "game/ui/process_bar_controller.h"
#include "game/ui/result_screens.h"
#include "tests/app/aim_solver.h"
#include "tests/app/game_fixture.h"

namespace cs::app {
namespace {

using curveshot::BlockController;
using curveshot::EEnemy;
using curveshot::EnemyController;

// Chest height of an enemy standing on its floor, which the flat aim curve flies at.
constexpr float kChest = 1.3f;

class OpponentsScenario : public GameScenario {
 public:
  // Dereferences the current controller, so it needs a stage in play.
  BlockController& Stage() const { return *Level().CurrentBlockController(); }

  std::vector<EnemyController*> LiveEnemies() const {
    std::vector<EnemyController*> live;
    const SceneObject* parent = Stage().TrsEnemy();
    for (size_t i = 0; parent && i < parent->childCount(); ++i)
      if (auto* e = parent->child(i)->GetComponent<EnemyController>(); e && e->IsLive())
        live.push_back(e);
    return live;
  }

  // `path` is relative to the level's root object, as in "Blocks/Stage 0/Enemies/Grunt".
  SceneObject& Named(const std::string& path) const {
    SceneObject* o = Level().object().Find(path);
    if (!o) ADD_FAILURE() << "no " << path;
    return *o;
  }

  // Holds the finger at `aim` for a few frames and lifts it.
  void Release(Vec2 aim) {
    session_->Down(aim.x, aim.y);
    session_->Frames(3);
    session_->Up();
    session_->Frame();
  }
  // Aims through `target`, throws, and plays until every disc in the air is gone.
  void ThrowAt(const Vec3& target) {
    // AimAt turns the world point into the touch position whose curve passes through it, so tests
    // name targets rather than screen coordinates.
    Release(AimAt(session_->world(), Curve(), target));
    // The disc has to appear first: with none in the air yet, the loop below would end at once and
    // the caller would check the level before the throw had done anything.
    ASSERT_GT(FramesUntilDisc(), 0);
    for (int i = 0; i < 300 && !Discs().empty(); ++i)
      session_->Frame();
  }
  void ThrowAtChest(const SceneObject& actor) {
    ThrowAt(actor.transform().position() + Vec3(0, kChest, 0));
  }

  // Both halves matter: the player may throw and has also come to rest, so an aim solved now
  // starts from where the disc will leave.
  bool Landed() const { return Player().IsAllowShoot() && !Player().IsMoving(); }
  // The game's line of the trace, as the program writes it.
  std::string TraceState() const {
    StateFields fields;
    curveshot::PublishGameState(Manager(), fields);
    return std::string(fields.json());
  }
  bool LoseShown() const { return UIManager::Instance()->UILose()->object().activeSelf(); }

  bool WinShown() const { return UIManager::Instance()->UIWin()->object().activeSelf(); }

  // What the level went through, frame by frame, until it has a result and its card is up.
  struct Outcome {
    bool failed = false, won = false, loseShown = false, winShown = false;
  };
  Outcome PlayOut(int frames = 900) {
    Outcome seen;
    for (int i = 0; i < frames; ++i) {
      session_->Frame();
      seen.failed |= Level().GetEStatusLevel() == EStatusLevel::FAIL;
      seen.won |= Level().GetEStatusLevel() == EStatusLevel::DONE;
      seen.loseShown |= LoseShown();
      seen.winShown |= WinShown();
    }
    return seen;
  }

  // Throws at `first` and at `second`, the second disc leaving before the first one lands.
  void TwoInTheAir(const Vec3& first, const Vec3& second) {
    Release(AimAt(session_->world(), Curve(), first));
    ASSERT_GT(FramesUntilDisc(), 0);
    Release(AimAt(session_->world(), Curve(), second));
    ASSERT_GT(FramesUntil([&] { return Discs().size() == 2; }, 60), 0)
        << "both discs in the air at once";
  }
  Vec3 ChestOf(const std::string& path) const {
    return Named(path).transform().position() + Vec3(0, kChest, 0);
  }

  void ClearStageZero() {
    ThrowAtChest(Named("Blocks/Stage 0/Enemies/Grunt"));
    // The block index alone is not enough, as the player may still be on the way to stage 1 when
    // it changes.
    ASSERT_GT(FramesUntil([&] { return Level().CurrentBlock() == 1 && Landed(); }), 0);
  }
};

TEST_F(OpponentsScenario, AimedThrowsWinAThreeStageLevelWithLimitsAndABoss) {
  PlayTestLevels({"three_stages"});
  StartLevel();
  // One grunt in stage 0, Left and Right in stage 1, and the boss in stage 2.
  ASSERT_EQ(Level().TotalEnemy(), 4);

  ClearStageZero();
  EXPECT_EQ(Level().CountEnemyDie(), 1);
  EXPECT_EQ(Hud().LastShownMode(), EUIGameplayType::BOSS_BATTLE);
  EXPECT_EQ(Level().LimitShoot(), 2);
  EXPECT_EQ(Hud().BulletLimit()->lsImgIconBullet.size(), 2u);
  // One of the level's four enemies is dead: 1 / 4 = 0.25. The bar counts the whole level, not the
  // stage.
  EXPECT_NEAR(Hud().ProcessBar()->imgProcess->fillAmount, 0.25f, 1e-6f);

  ThrowAtChest(Named("Blocks/Stage 1/Enemies/Left"));
  EXPECT_EQ(Level().CurrentShoot(), 1);
  // The second of two allowed shots. The limit is used up, but the kill clears the stage, so the
  // level must stay DOING.
  ThrowAtChest(Named("Blocks/Stage 1/Enemies/Right"));
  EXPECT_EQ(Level().GetEStatusLevel(), EStatusLevel::DOING)
      << "killing with the last allowed shot does not lose";
  ASSERT_GT(FramesUntil([&] { return Level().CurrentBlock() == 2 && Landed(); }), 0);
  EXPECT_EQ(Hud().LastShownMode(), EUIGameplayType::BOSS_BATTLE);
  // Matches a run of neighbouring fields as text, so renaming, reordering or inserting a field
  // among them breaks this check.
  EXPECT_THAT(
      TraceState(),
      ::testing::HasSubstr(
          R"("currentBlock":2,"countEnemyDie":3,"totalEnemy":4,"currentShoot":0,"limitShoot":3,"hud":"BOSS_BATTLE")"));
  EXPECT_EQ(Level().LimitShoot(), 3);
  // The shot count starts again with each stage: two were thrown in stage 1, none yet here.
  EXPECT_EQ(Level().CurrentShoot(), 0);
  EXPECT_EQ(Hud().BulletLimit()->lsImgIconBullet.size(), 3u);

  // The boss takes several throws; its bar follows its hit points; its death push-back runs
  // at a time scale of 0.2.
  SceneObject& bossObject = Named("Blocks/Stage 2/Enemies/Boss");
  EnemyController& boss = *bossObject.GetComponent<EnemyController>();
  // Read before the first hit, as the bar's full value, and kept as a float so that the division
  // below is not an integer one.
  const float full = static_cast<float>(boss.hP);
  int throws = 0;
  // Stops after the stage's three allowed shots, so a boss that will not die cannot loop forever.
  while (boss.IsLive() && throws < 3) {
    const int32_t before = boss.hP;
    // Release rather than ThrowAt, because the bar is checked as soon as the hit lands, not once
    // the disc is gone. The boss's position is read again for each throw.
    Release(
        AimAt(session_->world(), Curve(), bossObject.transform().position() + Vec3(0, kChest, 0)));
    ++throws;
    ASSERT_GT(FramesUntil([&] { return !boss.IsLive() || boss.hP < before; }, 120), 0);
    // The last hit may take hP below zero while the bar stops at empty, hence the max with 0.
    EXPECT_NEAR(boss.imgHP->fillAmount, std::max(0, boss.hP) / full, 1e-5f);
    // Only a further throw needs the air clear. Waiting after the death could run past the slow
    // motion that is checked next.
    if (boss.IsLive()) {
      ASSERT_GT(FramesUntil([&] { return Discs().empty(); }, 200), 0);
    }
  }
  EXPECT_EQ(throws, 2);
  ASSERT_FALSE(boss.IsLive());
  EXPECT_GT(FramesUntil([&] { return session_->world().time().timeScale() == 0.2f; }, 30), 0);
  // A long limit, since at a scale of 0.2 these 400 frames advance scaled time by only 80 frames'
  // worth.
  EXPECT_GT(FramesUntil([&] { return session_->world().time().timeScale() == 1.0f; }, 400), 0);

  // Leaving the last stage wins; there is no hop after it.
  ASSERT_GT(FramesUntil([&] { return Level().GetEStatusLevel() == EStatusLevel::DONE; }), 0);
  // One past the last stage's index, 2: winning moves the block on although no stage follows.
  EXPECT_EQ(Level().CurrentBlock(), 3);
  EXPECT_EQ(Level().CountEnemyDie(), 4);
  EXPECT_EQ(Hud().LastShownMode(), EUIGameplayType::BOSS_BATTLE) << "no landing after the last";
  EXPECT_THAT(TraceState(), ::testing::HasSubstr(R"("status":"DONE","currentBlock":3)"));
  EXPECT_GT(FramesUntil([&] { return UIManager::Instance()->UIWin()->object().activeSelf(); }), 0);
}

// Each way of losing ends in FailLevel: its error line and the lose screen.
TEST_F(OpponentsScenario, EachWayOfLosingFailsTheLevelAndShowsTheLoseScreen) {
  struct Case {
    const char* name;
    const char* level;
    // A plain function pointer, so the lambdas capture nothing and get the fixture as an argument.
    // Their calls through an OpponentsScenario reference are why the helpers above are public.
    void (*play)(OpponentsScenario&);
  };
  const Case cases[] = {
      {"a disc hits a hostage", "hostage_beside",
       [](OpponentsScenario& t) { t.ThrowAtChest(t.Named("Blocks/Stage 0/Hostages/Hostage")); }},
      {"the last allowed disc ends without a kill", "three_stages",
       [](OpponentsScenario& t) {
         t.ClearStageZero();
         // Four units to the side of the stage's origin, to miss everyone. The limit here is 2, so
         // the first miss leaves a shot and the second one loses.
         const Vec3 wide = t.Stage().transform().position() + Vec3(4, kChest, 2);
         t.ThrowAt(wide);
         EXPECT_EQ(t.Level().GetEStatusLevel(), EStatusLevel::DOING) << "a shot is left";
         t.ThrowAt(wide);
       }},
      {"the boss survives the last allowed shot", "boss_last_shot",
       [](OpponentsScenario& t) {
         t.ClearStageZero();
         // A single throw: the case holds only while this level allows one shot in the boss's
         // stage and the boss outlives it.
         t.ThrowAtChest(t.Named("Blocks/Stage 1/Enemies/Boss"));
       }},
      {"a drum's blast reaches a hostage", "drum_hostage",
       [](OpponentsScenario& t) {
         t.ThrowAt(t.Named("Blocks/Stage 0/Obstacles/Drum").transform().position() +
                   Vec3(0, 0.6f, 0));
       }},
      {"an enemy reaches the player", "chaser",
       [](OpponentsScenario& t) { t.session_->Frames(300); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ends the session gtest's own SetUp began, or the previous case's, and starts a fresh one.
    // The calls stay paired, as gtest tears down the last.
    TearDown();
    SetUp();
    PlayTestLevels({c.level});
    StartLevel();
    // Made after the level has started and anew for each case, so the FailLevel line found below
    // comes from this case's play.
    LogCapture log;
    c.play(*this);
    session_->Frames(5);
    EXPECT_EQ(Level().GetEStatusLevel(), EStatusLevel::FAIL);
    EXPECT_TRUE(log.Contains(LogLevel::kError, "FailLevel"));
    EXPECT_TRUE(LoseShown());
    // A loss must not leave the game in slow motion.
    EXPECT_EQ(session_->world().time().timeScale(), 1.0f);
  }
}

// A result is final and only its own card shows: the last disc taking the boss wins, even when
// its first hit zone leaves him alive or another disc is still in the air when the shots are
// counted out; a level lost while a disc flies on to the last enemy stays lost.
TEST_F(OpponentsScenario, ALevelEndsInOneResultWithOnlyItsCard) {
  struct Case {
    const char* name;
    const char* level;
    curveshot::EFailReason lost;  ///< NONE: the level is won
    void (*play)(OpponentsScenario&);
  };
  using curveshot::EFailReason;
  const Case cases[] = {
      {"the last allowed disc kills the boss through two hit zones", "boss_last_disc",
       EFailReason::NONE,
       [](OpponentsScenario& t) {
         t.ClearStageZero();
         t.Release(AimAt(t.session_->world(), t.Curve(), t.ChestOf("Blocks/Stage 1/Enemies/Boss")));
       }},
      {"two discs in the air take the boss with the last allowed shot", "boss_two_discs",
       EFailReason::NONE,
       [](OpponentsScenario& t) {
         t.ClearStageZero();
         const Vec3 boss = t.ChestOf("Blocks/Stage 1/Enemies/Boss");
         t.TwoInTheAir(boss, boss);
       }},
      {"the boss survives the last allowed disc", "boss_last_shot", EFailReason::OUT_OF_SHOTS,
       [](OpponentsScenario& t) {
         t.ClearStageZero();
         t.ThrowAtChest(t.Named("Blocks/Stage 1/Enemies/Boss"));
       }},
      {"a hostage is hit while a second disc flies on to the last enemy", "hostage_beside",
       EFailReason::HOSTAGE_HIT,
       [](OpponentsScenario& t) {
         t.TwoInTheAir(t.ChestOf("Blocks/Stage 0/Hostages/Hostage"),
                       t.ChestOf("Blocks/Stage 0/Enemies/Grunt"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    PlayTestLevels({c.level});
    StartLevel();
    c.play(*this);
    const bool wins = c.lost == EFailReason::NONE;
    const Outcome seen = PlayOut();
    EXPECT_EQ(seen.won, wins);
    EXPECT_EQ(seen.failed, !wins);
    EXPECT_EQ(seen.winShown, wins);
    EXPECT_EQ(seen.loseShown, !wins);
    EXPECT_EQ(Level().FailReason(), c.lost);
  }
}

TEST_F(OpponentsScenario, ADrumKillsTheEnemiesInItsRadiusUnlessItReachesAHostage) {
  PlayTestLevels({"drum_enemies"});
  StartLevel();
  const Vec3 drum = Named("Blocks/Stage 0/Obstacles/Drum").transform().position();
  ThrowAt(drum + Vec3(0, 0.6f, 0));
  // Looks the enemy up by path on each call, which works for the dead too: a killed enemy's object
  // is still in the tree here.
  auto live = [&](const char* name) {
    return Named(std::string("Blocks/Stage 0/Enemies/") + name)
        .GetComponent<EnemyController>()
        ->IsLive();
  };
  EXPECT_FALSE(live("Left"));
  EXPECT_FALSE(live("Right"));
  EXPECT_TRUE(live("Far")) << "outside the radius";
  EXPECT_EQ(Level().CountEnemyDie(), 2);
  // Two of the enemies are dead but Far is not, so the level goes on.
  EXPECT_EQ(Level().GetEStatusLevel(), EStatusLevel::DOING);

  TearDown();
  SetUp();
  PlayTestLevels({"drum_hostage"});
  StartLevel();
  LogCapture log;
  ThrowAt(Named("Blocks/Stage 0/Obstacles/Drum").transform().position() + Vec3(0, 0.6f, 0));
  // Shows that the blast did reach the hostage. Without this line, Near would also be alive after
  // a throw that missed the drum.
  EXPECT_TRUE(log.Contains(LogLevel::kError, "BoomExplosion Hostage"));
  EXPECT_TRUE(Named("Blocks/Stage 0/Enemies/Near").GetComponent<EnemyController>()->IsLive())
      << "a blast that reaches a hostage spares the enemies";
}

}  // namespace
}  // namespace cs::app
