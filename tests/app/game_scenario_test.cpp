// The game played headless in-process from scripted touches: starting a level, aiming, throwing,
// counting shots, replays, the level list, saving and the camera. Each case plays the shipped
// game scene; most of them on a quiet test level with nobody running at the player.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "game/flow/block_controller.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_controller.h"
#include "game/fx/sound_manager.h"
#include "game/shooting/bezier_curve.h"
#include "game/shooting/bullet_controller.h"
#include "game/shooting/camera_controller.h"
#include "game/shooting/player_controller.h"
#include "game/ui/bullet_limit_controller.h"
#include "game/ui/process_bar_controller.h"
#include "game/ui/ui_gameplay_controller.h"
#include "game/ui/ui_manager.h"
#include "tests/app/game_fixture.h"

namespace cs::app {
namespace {

TEST_F(GameScenario, FirstStartShowsLevelOneInTheMenuView) {
  Play();
  EXPECT_EQ(Manager().CurrentIndexLevel(), 0);
  EXPECT_EQ(Hud().LastShownMode(), EUIGameplayType::MAIN_MENU);
  EXPECT_FALSE(Level().IsStart());
  EXPECT_FALSE(Player().IsAllowShoot());
  EXPECT_EQ(ActiveDots(), 0);
  // The comparison is by address, so it also holds the order of the manager's children: live level
  // at index 0, spare behind it.
  EXPECT_EQ(&Level().object(), Manager().CurrentLevel()->object().parent()->child(0))
      << "the live level is the manager's first child, its spare comes after it";
  // The assert stops the case here when there is no spare, since the next check dereferences it.
  ASSERT_NE(Manager().m_OldLevel.get(), nullptr);
  EXPECT_FALSE(Manager().m_OldLevel->object().activeSelf());
}

TEST_F(GameScenario, AReleaseOverAButtonDoesNotStartTheLevelAndTheStartingReleaseThrowsNothing) {
  PlayTestLevels({"quiet"});
  const UiRect button = Hud().btnSound->object().GetComponent<RectTransform>()->screenRect();
  const Vec2 screen = session_->world().input().screenSize();
  // Dividing the centre in pixels by the screen size gives the 0-to-1 fractions that Down takes; a
  // centre at 135 on a screen 270 wide becomes 0.5.
  const Vec2 centre = button.center() / screen;
  session_->Down(centre.x, centre.y);
  // A frame runs between press and release, so the game meets them as two separate events on
  // successive frames.
  session_->Frame();
  session_->Up();
  session_->Frame();
  EXPECT_FALSE(Level().IsStart()) << "a release over a button is the button's";
  EXPECT_FALSE(curveshot::SoundManager::AllowSound) << "and the button got its click";

  StartLevel();
  EXPECT_TRUE(Level().IsStart());
  EXPECT_TRUE(Player().IsAllowShoot());
  EXPECT_EQ(Hud().LastShownMode(), EUIGameplayType::NORMAL_BATTLE);
  EXPECT_EQ(Hud().CurrentUI(), EUIGameplayType::MAIN_MENU) << "the view itself never changes";
  // This guards the next check: the fill amount shows the zero-enemy case only while the level
  // really has no enemies.
  ASSERT_EQ(Level().TotalEnemy(), 0);
  EXPECT_EQ(Hud().ProcessBar()->imgProcess->fillAmount, 0.0f) << "no enemies: 0, not 0/0";
  // At 60 frames a second this is 1.5 s, long enough for a throwing clip to reach its Shoot event,
  // so an empty list means no throw was started rather than one still pending.
  session_->Frames(90);
  EXPECT_TRUE(Discs().empty()) << "the release that starts the level throws nothing";
  EXPECT_EQ(TimeScale(), 1.0f);
}

TEST_F(GameScenario, HoldingSlowsTimeShowsFifteenCreepingDotsAndBendsWithTheFinger) {
  PlayTestLevels({"quiet"});
  StartLevel();
  // Read before the first touch, because aiming moves this control point and the expected bends
  // below are measured from its authored place.
  const float authoredX = Curve().points[1].x;

  session_->Down(0.5f, 0.6f);
  session_->Frames(3);
  EXPECT_EQ(TimeScale(), 0.5f);
  EXPECT_EQ(ActiveDots(), 15);
  EXPECT_TRUE(Curve().trsPoint->activeSelf()) << "the aim marker shows while held";
  // The middle control point shifts by twice the touch's world x, so a touch 0.5 to the right
  // moves it by 1. The offset is taken from the authored x, not from the last bend, which is why
  // the later touches use the same formula.
  EXPECT_NEAR(Curve().points[1].x, authoredX + 2 * TouchWorldX(0.5f, 0.6f), 1e-4f);

  // Holding still: the curve stays, the dots creep at 0.2 of the curve per second of game time.
  const float before = Curve().autoPoint[0]->f_Value;
  session_->Frame();
  // The step is frame time, times the 0.5 time scale of aiming, times 0.2: at 60 frames a second
  // about 0.00167 of the curve.
  EXPECT_NEAR(Curve().autoPoint[0]->f_Value - before, kDt * 0.5f * 0.2f, 1e-6f);
  for (const auto& dot : Curve().autoPoint)
    EXPECT_NEAR(glm::distance(dot->transform().position(), Curve().GetPoint(dot->f_Value)), 0,
                1e-4f)
        << "each dot sits on the curve at its own parameter";

  session_->Move(0.7f, 0.6f);
  session_->Frame();
  EXPECT_NEAR(Curve().points[1].x, authoredX + 2 * TouchWorldX(0.7f, 0.6f), 1e-4f);

  // Lift here, press elsewhere: the bend follows where the finger is, across presses.
  session_->Up();
  session_->Frame();
  EXPECT_EQ(TimeScale(), 1.0f);
  EXPECT_EQ(ActiveDots(), 0);
  // The release above throws, so a second passes before the next press to let that throw run its
  // course.
  session_->Frames(60);
  session_->Down(0.3f, 0.7f);
  session_->Frame();
  EXPECT_NEAR(Curve().points[1].x, authoredX + 2 * TouchWorldX(0.3f, 0.7f), 1e-4f);
  // Fifteen points spaced 1/15 apart from t = 0 end at t = 14/15, about 0.933. The count is
  // asserted first because back() needs a non-empty list.
  ASSERT_EQ(Curve().listPoints.size(), 15u);
  EXPECT_NEAR(glm::distance(Curve().listPoints.back(), Curve().GetPoint(14.0f / 15)), 0, 1e-5f)
      << "the path ends one step before the curve's end";
}

TEST_F(GameScenario, AReleaseThrowsADiscThatFliesTheFifteenPointPathForItsFlightTime) {
  PlayTestLevels({"quiet"});
  StartLevel();
  session_->Down(0.6f, 0.6f);
  session_->Frames(5);
  session_->Up();
  session_->Frame();
  // This must be a copy: the disc takes the path when it is created and leaves listPoints empty,
  // while the landing check still needs the last point.
  const std::vector<Vec3> path = Curve().listPoints;
  ASSERT_EQ(path.size(), 15u);
  const Animator* animator = Player().object().GetComponentInChildren<Animator>();
  ASSERT_NE(animator, nullptr);
  EXPECT_TRUE(animator->GetBool("attackR"));
  EXPECT_FALSE(Curve().trsPoint->activeSelf()) << "the marker hides on the throwing release";

  // FramesUntilDisc gives -1 when no disc appears in time, hence the check for a positive count
  // before the disc list is used.
  const int wait = FramesUntilDisc();
  ASSERT_GT(wait, 0) << "the throwing clip's Shoot event creates the disc";
  EXPECT_EQ(animator->currentStateName(), "throw_right");
  const std::vector<SceneObject*> discs = Discs();
  ASSERT_EQ(discs.size(), 1u);
  SceneObject* disc = discs[0];
  EXPECT_EQ(disc->tag(), "Bullet");
  EXPECT_TRUE(Curve().listPoints.empty()) << "the path went to the disc";
  // Despite its name, f_SpeedMove is used as a duration in seconds. It is read now because the
  // disc is gone by the time the flight has been measured.
  const float flight = disc->GetComponent<BulletController>()->f_SpeedMove;

  // The flight ends at the path's last point, t = 14/15, after f_SpeedMove seconds.
  Vec3 last = disc->transform().position();
  int frames = 1;  // the creation frame already moved it one step
  // The handle turns false once the disc is destroyed, so the loop tests it before each use. The
  // cap of 400 frames makes a disc that never ends its flight a failed check instead of an endless
  // loop.
  Ref<SceneObject> ref(disc);
  while (ref && !ref->destroyRequested() && frames < 400) {
    // Stored before the frame runs, so after the loop it holds the last place seen while the disc
    // still existed. That can lie a frame short of the path's end, which the 0.3 tolerance below
    // allows for.
    last = ref->transform().position();
    session_->Frame();
    ++frames;
  }
  EXPECT_NEAR(frames * kDt, flight, 2 * kDt);
  EXPECT_LT(glm::distance(last, path.back()), 0.3f);
  EXPECT_GT(glm::distance(last, Curve().GetPoint(1)), 0.1f) << "never the curve's end point";
  EXPECT_EQ(Level().CurrentShoot(), 0) << "no limit: shots are not counted";
}

TEST_F(GameScenario, AimingDuringAFlightMakesItLastTwiceAsLongInRealTime) {
  PlayTestLevels({"quiet"});
  StartLevel();
  Throw(0.5f, 0.6f);
  ASSERT_GT(FramesUntilDisc(), 0);
  Ref<SceneObject> disc(Discs()[0]);
  // f_SpeedRotate counts degrees per frame, not per second, so the same value is expected at full
  // and at half speed.
  const float spinPerFrame = disc->GetComponent<BulletController>()->f_SpeedRotate;
  auto spinOfOneFrame = [&] {
    const Quat before = disc->child(0)->transform().localRotation();
    session_->Frame();
    const Quat after = disc->child(0)->transform().localRotation();
    // The inverse of the old rotation times the new one is the turn made in this frame alone; its
    // angle comes in radians and is converted to degrees.
    return glm::degrees(glm::angle(glm::inverse(before) * after));
  };
  EXPECT_NEAR(spinOfOneFrame(), spinPerFrame, 1e-2f);
  int frames = 1;
  session_->Down(0.5f, 0.6f);  // aim again at once: half speed while the disc flies
  session_->Frame();
  frames++;
  EXPECT_NEAR(spinOfOneFrame(), spinPerFrame, 1e-2f) << "the spin does not slow down";
  frames++;
  while (disc && !disc->destroyRequested() && frames < 400) {
    session_->Frame();
    ++frames;
  }
  // A little under 2 s: the first two frames of the flight ran at full speed.
  EXPECT_NEAR(frames * kDt, 2 * 1.0f - 2 * kDt * 0.5f, 3 * kDt);
}

TEST_F(GameScenario, ShotsAreCountedOnlyUnderALimitAndTheLastMissFailsTheLevel) {
  PlayTestLevels({"quiet"});
  StartLevel();
  for (int i = 0; i < 3; ++i) {
    Throw(0.5f, 0.6f);
    ASSERT_GT(FramesUntilDisc(), 0);
  }
  EXPECT_EQ(Level().CurrentShoot(), 0);
  // Two seconds let the discs still in the air finish their one-second flights, so the status is
  // read after the misses.
  session_->Frames(120);
  EXPECT_EQ(Level().GetEStatusLevel(), EStatusLevel::DOING) << "unlimited misses never fail";

  // The stage allows two shots from here on, as on arriving at a later stage.
  Level().SetLimitShoot(2);
  Level().SetCurrentShoot(0);
  // The limit is set before the view is shown, as the counter then holds one icon for each allowed
  // shot: 2 now, and 2 - 1 = 1 after the next throw.
  Hud().Show(EUIGameplayType::BOSS_BATTLE);
  auto& counter = *Hud().BulletLimit();
  ASSERT_EQ(counter.lsImgIconBullet.size(), 2u);
  // The capture starts before the two counted throws, so that the error logged by the fail falls
  // within its lifetime.
  LogCapture log;
  Throw(0.5f, 0.6f);
  ASSERT_GT(FramesUntilDisc(), 0);
  EXPECT_EQ(Level().CurrentShoot(), 1);
  EXPECT_EQ(counter.lsImgIconBullet.size(), 1u);
  // 70 frames are about 1.17 s, just past the one-second flight, so this miss has landed when the
  // status is read.
  session_->Frames(70);
  EXPECT_EQ(Level().GetEStatusLevel(), EStatusLevel::DOING) << "a shot is left";

  Throw(0.5f, 0.6f);
  ASSERT_GT(FramesUntilDisc(), 0);
  EXPECT_EQ(Level().CurrentShoot(), 2);
  EXPECT_EQ(Level().GetEStatusLevel(), EStatusLevel::DOING) << "fails when the path ends";
  session_->Frames(70);
  EXPECT_EQ(Level().GetEStatusLevel(), EStatusLevel::FAIL);
  EXPECT_FALSE(Player().IsAllowShoot());
  EXPECT_TRUE(UIManager::Instance()->UILose()->object().activeSelf());
  EXPECT_TRUE(log.Contains(LogLevel::kError, "FailLevel"));

  // After the fail a release starts no throw.
  Throw(0.5f, 0.6f);
  EXPECT_EQ(FramesUntilDisc(60), -1);
}

// Two discs in the air under a limit of two: the stage is cleared before the last one lands,
// and its miss does not fail the level the player is already leaving.
TEST_F(GameScenario, TheLastDiscMissingAfterItsStageIsClearedFailsNothing) {
  PlayTestLevels({"quiet"});
  StartLevel();
  Level().SetLimitShoot(2);
  Level().SetCurrentShoot(0);
  Hud().Show(EUIGameplayType::BOSS_BATTLE);
  Throw(0.5f, 0.6f);
  ASSERT_GT(FramesUntilDisc(), 0);
  Throw(0.5f, 0.6f);
  // The predicate asks for two discs at the same moment; had the first landed already, the case
  // would no longer cover two overlapping flights.
  ASSERT_GT(FramesUntil([&] { return Discs().size() == 2; }, 60), 0) << "both discs in the air";
  // The limit must be used up before the stage is cleared, otherwise the last miss could not have
  // failed the level anyway and the case would prove nothing.
  ASSERT_EQ(Level().CurrentShoot(), 2);
  // The stage's last enemy falls while both fly (this stage has none: give it one to lose).
  curveshot::BlockController& stage = *Level().CurrentBlockController();
  // The live count goes from 1 to 0 with the single EnemyDie below, which is what marks the stage
  // done.
  stage.SetNumberEnemyLive(1);
  stage.EnemyDie();
  ASSERT_TRUE(stage.IsDone());
  session_->Frames(120);
  EXPECT_TRUE(Discs().empty()) << "both paths have ended";
  EXPECT_NE(Level().GetEStatusLevel(), EStatusLevel::FAIL);
  EXPECT_FALSE(UIManager::Instance()->UILose()->object().activeSelf());
}

TEST_F(GameScenario, AShotWithNoPathIsCountedAndItsDiscGoesAtOnce) {
  PlayTestLevels({"quiet"});
  StartLevel();
  Level().SetLimitShoot(3);
  Hud().Show(EUIGameplayType::BOSS_BATTLE);
  SceneObject* model = Player().object().FindChild("Model");
  ASSERT_NE(model, nullptr);
  // Two release events in a row: the first takes the path, the second finds it empty.
  ASSERT_TRUE(model->SendMessage("Shoot"));
  ASSERT_TRUE(model->SendMessage("Shoot"));
  EXPECT_EQ(Level().CurrentShoot(), 2);
  // Both shots are counted at once, but the disc without a path leaves the list only after a frame
  // has run. The counter ends at 3 - 2 = 1 icon.
  session_->Frame();
  EXPECT_EQ(Discs().size(), 1u) << "only the disc that had a path flies";
  EXPECT_EQ(Hud().BulletLimit()->lsImgIconBullet.size(), 1u);
}

TEST_F(GameScenario, AReplayStartsFromTheSpareExactlyAsCreatedHoweverOften) {
  PlayTestLevels({"quiet"});
  // Taken once before the loop, so the address check in each round shows that the same spare
  // object serves all three replays.
  const SceneObject& spare = Manager().m_OldLevel->object();
  const Vec3 start = Player().transform().position();
  const std::vector<Vec3> points = Curve().points;
  for (int round = 0; round < 3; ++round) {
    StartLevel();
    Throw(0.8f, 0.6f);
    ASSERT_GT(FramesUntilDisc(), 0) << round;
    // Together with the bent curve and the thrown disc, this leaves the level visibly changed; a
    // replay that reused it would fail the position and curve checks below.
    Player().transform().SetPosition(start + Vec3(1, 0, 2));
    Manager().LoadReplayLevel();
    // One second is 60 frames, and one more covers the swap itself.
    session_->Frames(61);  // covered after 1 s, then the swap
    EXPECT_EQ(&Manager().m_OldLevel->object(), &spare) << "the spare stays";
    EXPECT_FALSE(spare.activeSelf());
    EXPECT_FALSE(Level().IsStart()) << round;
    EXPECT_EQ(Level().GetEStatusLevel(), EStatusLevel::DOING);
    EXPECT_EQ(Level().CurrentShoot(), 0);
    EXPECT_TRUE(Discs().empty());
    EXPECT_EQ(Player().transform().position(), start);
    ASSERT_EQ(Curve().points.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i)
      EXPECT_NEAR(glm::distance(Curve().points[i], points[i]), 0, 1e-5f) << round << " p" << i;
    // The 1.5 s of waiting and uncovering take 90 frames; two more leave room for the fader to
    // switch itself off.
    session_->Frames(92);  // uncovered 0.5 s + 1 s later
    EXPECT_FALSE(Hud().Fader()->object().activeSelf()) << round;
  }
  EXPECT_EQ(Manager().CurrentIndexLevel(), 0) << "a replay keeps the level";
}

TEST_F(GameScenario, QuitAndBackgroundWriteTheSwitchesAndTheLevel) {
  Play();
  Hud().btnHaptic->Click();  // vibration off
  // The index is set directly, without loading a level, because only the written value matters
  // here.
  Manager().m_CurrentIndexLevel = 1;
  session_->Background();
  {
    // Read back from a second connection while the game still runs: the values are committed.
    StoreResult other = KeyValueStore::Open(DataDir());
    ASSERT_TRUE(other.store);
    // The fallback of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(other.store->GetInt("haptic", -1), 0);
    EXPECT_EQ(other.store->GetInt("sound", -1), 1);
    EXPECT_EQ(other.store->GetInt("currentIndexLevel", -1), 1);
  }
  session_->Frame();
  // Both values now differ from what going to the background stored, so the checks after Quit can
  // pass only if quitting writes again.
  Hud().btnSound->Click();
  Manager().m_CurrentIndexLevel = 0;
  session_->Quit();
  StoreResult after = KeyValueStore::Open(DataDir());
  EXPECT_EQ(after.store->GetInt("sound", -1), 0);
  EXPECT_EQ(after.store->GetInt("currentIndexLevel", -1), 0);
}

TEST_F(GameScenario, TheCameraCatchesUpSmoothlyOnGameTimeAndSetDefaultGoesBack) {
  PlayTestLevels({"quiet"});
  StartLevel();
  World& world = session_->world();
  CameraController& camera = *CameraController::OfMainCamera(world);
  ASSERT_EQ(camera.TrsTarget(), &Player().object());
  const Vec3 origin = camera.posOrigin;
  const Vec3 angles = camera.rotateOrigin;

  struct Case {
    bool aiming;
    float timeScale;
  };
  for (const Case c : {Case{false, 1.0f}, Case{true, 0.5f}}) {
    if (c.aiming) session_->Down(kOpenX, 0.6f);
    // This frame lets the press take effect on the time scale before the step that is measured.
    session_->Frame();
    Player().transform().SetPosition(Player().transform().position() + Vec3(2, 0, 1));
    // Start and goal are both taken after the player is moved and before the frame runs, so
    // exactly one catch-up step lies between them and the check.
    const Vec3 from = camera.transform().position();
    const Vec3 goal = Player().transform().position() + camera.offset;
    session_->Frame();
    // The fraction of the gap closed in one frame: were smoothSpeed 6, it would be 0.1 at full
    // speed and 0.05 while aiming.
    const float t = camera.smoothSpeed * kDt * c.timeScale;
    EXPECT_NEAR(glm::distance(camera.transform().position(), from + (goal - from) * t), 0, 1e-4f)
        << "time scale " << c.timeScale;
    if (c.aiming) session_->Up();
  }

  // The target is cleared first, or following the player would pull against the return to the
  // origin and the camera would not stand still afterwards.
  camera.SetTrsTarget(nullptr);
  camera.transform().SetEulerAngles({20, 30, 0});
  camera.SetDefault();
  EXPECT_NEAR(glm::distance(camera.transform().eulerAngles(), angles), 0, 1e-3f)
      << "the rotation goes back at once";
  // 0.25 s is 15 frames; the sixteenth makes sure the move has ended.
  session_->Frames(16);
  EXPECT_NEAR(glm::distance(camera.transform().position(), origin), 0, 1e-4f)
      << "the position after 0.25 s";
  const Vec3 standing = camera.transform().position();
  session_->Frames(30);
  EXPECT_EQ(camera.transform().position(), standing) << "no target: the camera stands";
}

TEST_F(GameScenario, TheLevelListWrapsAndASavedIndexOutsideItReadsAsTheFirst) {
  struct Case {
    int64_t saved;
    size_t templates;
    const char* first;
    const char* next;
  };
  // Each row gives the saved index, the list length, and the names expected at the start and after
  // continuing. With index 2 of 3 the next is 3, which wraps to 0, Level A; index 5 is outside the
  // list and starts at 0, so Level B follows.
  const Case cases[] = {
      {2, 3, "Level C", "Level A"},  // after the last level the game goes on with the first
      {1, 3, "Level B", "Level C"},
      {5, 3, "Level A", "Level B"},  // a list made shorter since the index was saved
      {-1, 3, "Level A", "Level B"},
      {0, 1, "Level A", "Level A"},  // one level: continuing makes a fresh copy of it
  };
  for (const Case& c : cases) {
    // The folder is named after the saved index, so each row has its own store; a new row
    // repeating an index would share one.
    const std::string data = (dir_ / ("data" + std::to_string(c.saved))).string();
    fs::create_directories(data);
    KeyValueStore::Open(data).store->SetInt("currentIndexLevel", c.saved);
    GameSession::Config config;
    config.contentDir = std::string(CURVESHOT_SOURCE_DIR) + "/tests/content/level_list";
    config.dataDir = data;
    // The list is cut to the row's length as soon as the scene is loaded, so the saved index is
    // judged against the shortened list.
    config.onLoaded = [&](World&) { GameManager::Instance()->m_Levels.resize(c.templates); };
    Play(config);
    EXPECT_EQ(Level().object().name(), c.first) << c.saved;
    // A handle rather than a pointer, because it can still be asked after the swap whether the old
    // level exists.
    const Ref<LevelController> before(&Level());
    Manager().LoadNextLevelIndex();  // no fader in this scene: the swap is immediate
    session_->Frame();
    EXPECT_EQ(Level().object().name(), c.next) << c.saved;
    EXPECT_FALSE(before) << "the old level is gone";
    EXPECT_EQ(Manager().m_OldLevel->object().name(), c.next);
    session_->Quit();
    // The fallback is -9 because -1 is itself one of the saved indices, and a missing key must not
    // look like it.
    EXPECT_EQ(KeyValueStore::Open(data).store->GetInt("currentIndexLevel", -9),
              Manager().CurrentIndexLevel());
    session_.reset();
  }
}

}  // namespace
}  // namespace cs::app
