// The move from a cleared stage to the next on a quiet two-stage test level: its timeline,
// the hop's arc, a fail that stops it, and the win after the last stage.

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "game/flow/block_controller.h"
#include "game/flow/stage_transition.h"
#include "game/shooting/bezier.h"
#include "game/ui/result_screens.h"
#include "tests/app/game_fixture.h"

namespace cs::app {
namespace {

using curveshot::BlockController;

// Every test clears a stage by calling its EnemyDie directly instead of shooting anyone, then
// steps frames until a player flag or the level status flips. The wait before the condition comes
// true is the measured time.
class StageTransitionTest : public GameScenario {
 protected:
  // The index has to be below arrBlock.size(); the test level gives 0 and 1.
  BlockController& Stage(int i) const { return *Level().arrBlock[i].get(); }
  // What the last enemy's death does: the stage is cleared.
  void ClearStage(int i) { Stage(i).EnemyDie(); }
  const Animator& PlayerAnimator() const {
    return *Player().object().GetComponentInChildren<Animator>();
  }
};

TEST_F(StageTransitionTest, RunsOutHopsOntoTheNextStageAndFightsItInBossBattleMode) {
  PlayTestLevels({"quiet"});
  StartLevel();
  ASSERT_EQ(Level().arrBlock.size(), 2u);
  const Vec3 start = Player().transform().position();
  Vec3 exit = Stage(0).ArrPoint()[1]->transform().position();
  // The run is expected to be level. Keeping the exit point's own height would lengthen the
  // expected time and spoil the arrival check below.
  exit.y = start.y;
  // Seconds of running: 6 units at a speed of 3, for example, take 2 s.
  const float run = glm::distance(start, exit) / Player().SpeedMove();

  ClearStage(0);
  EXPECT_FALSE(Player().IsAllowShoot());
  EXPECT_TRUE(Stage(0).isDone);
  // The shooting ban and isDone hold as soon as the stage is cleared; the run flag is checked
  // after one frame. That frame is added back as the + 1 below.
  session_->Frame();
  EXPECT_TRUE(PlayerAnimator().GetBool("run"));

  // 0.5 s of real time, then the run of distance / SpeedMove seconds.
  const int wait = FramesUntil([&] { return Player().IsMoving(); });
  EXPECT_NEAR(wait + 1, 30, 1);
  const int running = FramesUntil([&] { return !Player().IsMoving(); });
  EXPECT_NEAR(running * kDt, run, 2 * kDt);
  EXPECT_NEAR(glm::distance(Player().transform().position(), exit), 0, 1e-3f);
  // The level moves on to stage 1 at arrival, before the hop, so its shot limit applies while the
  // HUD still shows the normal mode.
  EXPECT_EQ(Level().CurrentBlock(), 1);
  EXPECT_EQ(Level().LimitShoot(), Stage(1).LimitShoot());
  EXPECT_EQ(Level().CurrentShoot(), 0);
  EXPECT_TRUE(PlayerAnimator().GetBool("jump"));
  EXPECT_EQ(Hud().LastShownMode(), EUIGameplayType::NORMAL_BATTLE) << "not before landing";

  // 0.5 s, then the 1.2 s hop along the arc, ending at 0.95 of it.
  const Vec3 s = Player().transform().position();
  const Vec3 t = Stage(1).ArrPoint()[0]->transform().position();
  const Vec3 m = (s + t) * 0.5f;
  // The middle control point pulls the arc upwards, but the curve does not pass through it. The
  // peak is therefore compared with the curve's own point at 0.5, not with kHopApex.
  const Vec3 b{m.x, curveshot::StageTransition::kHopApex, m.z};
  const int waitHop = FramesUntil([&] { return Player().IsMoving(); });
  EXPECT_NEAR(waitHop, 30, 1);
  float highest = s.y;
  const int hop = FramesUntil([&] {
    // Sampled inside the condition because the peak is gone by the time the wait returns.
    highest = std::max(highest, Player().transform().position().y);
    return !Player().IsMoving();
  });
  EXPECT_NEAR(hop * kDt, curveshot::StageTransition::kHopSeconds, 2 * kDt);
  EXPECT_NEAR(
      glm::distance(Player().transform().position(), curveshot::Bezier::GetPoint(s, b, t, 0.95f)),
      0, 1e-2f)
      << "the hop stops short of the standing point";
  EXPECT_NEAR(highest, curveshot::Bezier::GetPoint(s, b, t, 0.5f).y, 0.05f);

  // Landing.
  EXPECT_TRUE(Player().IsAllowShoot());
  EXPECT_EQ(Hud().LastShownMode(), EUIGameplayType::BOSS_BATTLE);
  // A limit below zero must show no icons; without the max, the cast to size_t would turn it into
  // a huge number.
  EXPECT_EQ(Hud().BulletLimit()->lsImgIconBullet.size(),
            static_cast<size_t>(std::max(0, Stage(1).LimitShoot())));
  EXPECT_TRUE(PlayerAnimator().GetBool("idle"));
}

// The finger is down when the stage is cleared: the aim ends there as a release without a throw
// would end it (no slow motion through the run and the hop, marker and dots hidden), and
// lifting the finger during the move throws nothing.
TEST_F(StageTransitionTest, AFingerHeldAtTheLastKillEndsTheAimWithoutAThrow) {
  PlayTestLevels({"quiet"});
  StartLevel();
  session_->Down(0.5f, 0.6f);
  session_->Frames(5);
  ASSERT_EQ(session_->world().time().timeScale(), 0.5f);
  ClearStage(0);
  session_->Frame();
  EXPECT_EQ(session_->world().time().timeScale(), 1.0f);
  EXPECT_EQ(ActiveDots(), 0);
  EXPECT_FALSE(Curve().trsPoint->activeSelf());
  ASSERT_GT(FramesUntil([&] { return Player().IsMoving(); }), 0);
  EXPECT_EQ(session_->world().time().timeScale(), 1.0f);
  session_->Up();
  session_->Frames(5);
  EXPECT_TRUE(Discs().empty());
  EXPECT_GT(FramesUntil([&] { return Player().IsAllowShoot(); }), 0);
  EXPECT_EQ(Discs().size(), 0u) << "the lift during the move threw nothing";
}

TEST_F(StageTransitionTest, AFailDuringTheRunStopsThePlayerAtOnceAndNothingLaterHappens) {
  PlayTestLevels({"quiet"});
  StartLevel();
  ClearStage(0);
  ASSERT_GT(FramesUntil([&] { return Player().IsMoving(); }), 0);
  session_->Frames(5);
  Level().FailLevel();
  // Read before another frame runs, so the exact comparison below catches even one further step.
  const Vec3 stopped = Player().transform().position();
  // Five seconds at 60 fps, while the waits and the hop after arrival take 0.5 + 1.2 s.
  session_->Frames(300);
  EXPECT_EQ(Player().transform().position(), stopped);
  EXPECT_EQ(Level().CurrentBlock(), 0) << "no arrival";
  EXPECT_NE(Hud().LastShownMode(), EUIGameplayType::BOSS_BATTLE) << "no landing";
  EXPECT_EQ(Level().GetEStatusLevel(), EStatusLevel::FAIL);
}

TEST_F(StageTransitionTest, LeavingTheLastStageWinsWithoutAHop) {
  PlayTestLevels({"quiet"});
  StartLevel();
  ClearStage(0);
  ASSERT_GT(FramesUntil([&] { return Player().IsAllowShoot(); }), 0) << "landed on stage 1";
  const CameraController& camera = *CameraController::OfMainCamera(session_->world());
  ClearStage(1);
  ASSERT_GT(FramesUntil([&] { return Player().IsMoving(); }), 0);
  EXPECT_EQ(camera.TrsTarget(), nullptr) << "the camera holds still for the last run";
  ASSERT_GT(FramesUntil([&] { return Level().GetEStatusLevel() == EStatusLevel::DONE; }), 0);
  // One past the last index, so Stage(CurrentBlock()) must not be called here.
  EXPECT_EQ(Level().CurrentBlock(), 2);
  EXPECT_FALSE(Player().IsMoving());
  const Vec3 atExit = Player().transform().position();
  // At normal speed, game time and real time advance alike, so the two waits below add up to 0.5 +
  // 1.5 = 2 s.
  EXPECT_EQ(session_->world().time().timeScale(), 1.0f);

  // The victory turn (0.5 s), then the win screen 1.5 s of real time later.
  const auto& win = *UIManager::Instance()->UIWin();
  const int shown = FramesUntil([&] { return win.object().activeSelf(); });
  EXPECT_NEAR(shown * kDt, 2.0f, 3 * kDt);
  EXPECT_EQ(glm::distance(Player().transform().position(), atExit), 0) << "no hop after the last";
  EXPECT_NEAR(Player().transform().eulerAngles().y, 180, 0.5f);
  EXPECT_EQ(camera.TrsTarget(), Player().TrsPosCamera());
}

TEST_F(StageTransitionTest, AStageHandsOverOnlyOnce) {
  PlayTestLevels({"quiet"});
  StartLevel();
  ClearStage(0);
  ClearStage(0);  // a death counted after the stage was cleared
  ASSERT_GT(FramesUntil([&] { return Player().IsAllowShoot(); }), 0);
  session_->Frames(200);
  EXPECT_EQ(Level().CurrentBlock(), 1) << "one transition, not two";
  // A second step would have taken the index to 2, which wins this two-stage level.
  EXPECT_EQ(Level().GetEStatusLevel(), EStatusLevel::DOING);
}

}  // namespace
}  // namespace cs::app
