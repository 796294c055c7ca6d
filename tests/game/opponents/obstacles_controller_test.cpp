// Obstacles and props against the disc: drum blasts and whom they reach, walls and the swinging
// ball that stop only an ordinary disc, and props that break. Each case uses the shipped
// templates; enemies are bare EnemyControllers, which die at once when a blast reaches them.
#include "game/opponents/obstacles_controller.h"

#include <gtest/gtest.h>

#include "engine/physics/rigidbody.h"
#include "game/opponents/enemy_controller.h"
#include "game/opponents/hostage_animation.h"
#include "game/opponents/hostage_controller.h"
#include "game/opponents/object_deco_controller.h"
#include "tests/game/opponents/stage_rig.h"

namespace curveshot::test {
namespace {

// The tests put shipped templates on the rig's stage, and all but the ball's swing move a disc
// into them in ten frame-long steps. The outcome is read from references that turn false once
// their object is gone, from the level's death count and status, and from effects at the world's
// root. Drums must be under the stage's obstacle parent before InitStage, which links them to the
// stage, or their blast harms no one. Table rows share one world, so each clears away what the
// last one left.
constexpr const char* kDrum = "templates/opponents/drum.json";
constexpr const char* kBall = "templates/opponents/ball.json";
constexpr const char* kWall = "templates/opponents/wall.json";
constexpr const char* kProp = "templates/opponents/prop.json";
constexpr const char* kHostage = "templates/opponents/hostage.json";

class ObstaclesTest : public StageRig {
 protected:
  EnemyController* Enemy(const cs::Vec3& at) {
    cs::SceneObject* o = world.CreateObject("Enemy", enemies);
    o->transform().SetLocalPosition(at);
    return o->AddComponent<EnemyController>();
  }
  // Sets the drum off with a power disc flown into it from the player's side; returns the disc.
  cs::Ref<BulletController> Detonate(cs::SceneObject* drum) {
    // The aim is taken before the flight, because the drum is gone after it. A drum at (0, 0, 5)
    // gives a path from (0, 0.6, 3) to (0, 0.6, 5), 0.2 a frame.
    const cs::Vec3 at = drum->transform().position() + cs::Vec3(0, 0.6f, 0);
    cs::Ref<BulletController> disc = Disc(at - cs::Vec3(0, 0, 2), true);
    Fly(disc, at);
    return disc;
  }
};

// Distance from the drum decides each row. In the second, the enemies stand 1, 2 and 4 away and
// the first two die; in the first row the same 1 and 2 are spared because a hostage stands 1 away.
// The third puts both at exactly 2.5, so the range test must be strict.
TEST_F(ObstaclesTest, ADrumBlastKillsTheHostagesInRangeOrElseTheLivingEnemies) {
  struct Case {
    const char* name;
    std::vector<cs::Vec3> hostages, enemies;  // positions; the drum stands at (0, 0, 5)
    int hostagesKilled, enemiesKilled;
    bool hostagesActive = true;
  };
  const Case cases[] = {
      {"a hostage in range spares the enemies", {{1, 0, 5}}, {{-1, 0, 5}, {0, 0, 7}}, 1, 0},
      {"no hostage in range: every enemy in range dies",
       {{4, 0, 5}},
       {{-1, 0, 5}, {0, 0, 7}, {0, 0, 9}},
       0,
       2},
      {"exactly the radius away is outside", {{2.5f, 0, 5}}, {{0, 0, 7.5f}}, 0, 0},
      {"an inactive hostage is not there", {{1, 0, 5}}, {{-1, 0, 5}}, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearStage();

    std::vector<HostageController*> hs;
    for (const cs::Vec3& p : c.hostages) {
      hs.push_back(Spawn(kHostage, hostages, p)->GetComponent<HostageController>());
      hs.back()->object().SetActive(c.hostagesActive);
    }
    std::vector<EnemyController*> es;
    for (const cs::Vec3& p : c.enemies)
      es.push_back(Enemy(p));
    cs::Ref<cs::SceneObject> drum = Spawn(kDrum, obstacles, {0, 0, 5});
    InitStage();
    Frames(1);
    ASSERT_TRUE(drum);
    cs::LogCapture log;

    EXPECT_FALSE(Detonate(drum.get())) << "the drum takes the power disc";
    EXPECT_FALSE(drum) << "the drum goes with its blast";
    EXPECT_EQ(Roots("Fx Explosion"), 1) << "one explosion effect";
    int hostagesKilled = 0, enemiesKilled = 0;
    for (HostageController* h : hs) {
      const bool dead = h->object().GetComponent<HostageAnimation>()->isDie;
      hostagesKilled += dead;
      if (c.hostagesActive) {
        EXPECT_EQ(h->rb->constraints() == cs::Freeze::kAll, dead);
      }
    }
    for (EnemyController* e : es)
      enemiesKilled += !e->IsLive();
    EXPECT_EQ(hostagesKilled, c.hostagesKilled);
    EXPECT_EQ(enemiesKilled, c.enemiesKilled);
    // Killing one enemy twice would raise this counter but not the count of dead enemies above.
    EXPECT_EQ(level->CountEnemyDie(), c.enemiesKilled) << "each enemy dies once";
    EXPECT_EQ(log.Contains(cs::LogLevel::kError, "BoomExplosion Hostage"), c.hostagesKilled > 0);
    EXPECT_EQ(level->GetEStatusLevel() == EStatusLevel::FAIL, c.hostagesKilled > 0);
  }
}

// The near enemy is 1 from the first drum and about 1.12 from the second, so the second blast does
// reach it again. The last drum and the other enemy share one spot, more than 3.6 from the other
// drums, so only the missing stage can spare that enemy.
TEST_F(ObstaclesTest, ASecondBlastSkipsTheDeadAndADrumWithoutAStageHarmsNoOne) {
  EnemyController* near = Enemy({1, 0, 5});
  cs::Ref<cs::SceneObject> first = Spawn(kDrum, obstacles, {0, 0, 5});
  cs::Ref<cs::SceneObject> second = Spawn(kDrum, obstacles, {0, 0, 5.5f});
  cs::Ref<cs::SceneObject> loose = Spawn(kDrum, nullptr, {1, 0, 9});  // in no obstacle parent
  EnemyController* other = Enemy({1, 0, 9});
  InitStage();
  Frames(1);

  Detonate(first.get());
  ASSERT_FALSE(near->IsLive());
  ASSERT_TRUE(second) << "a blast does not set off other drums";
  // The order matters: this disc flies from z 3.5 to 5.5 and would meet the first drum at z 5 if
  // it still stood.
  Detonate(second.get());
  EXPECT_EQ(level->CountEnemyDie(), 1) << "the dead enemy is not killed again";

  cs::Ref<BulletController> disc = Disc({1, 0.6f, 7}, true);
  Fly(disc, {1, 0.6f, 9});
  EXPECT_FALSE(disc) << "a drum without a stage still takes the disc";
  EXPECT_FALSE(loose);
  EXPECT_TRUE(other->IsLive());
}

TEST_F(ObstaclesTest, APowerDiscPassesWallsAndBallsButNotDrumsOrProps) {
  struct Case {
    const char* name;
    const char* path;
    cs::Vec3 target;  // where the disc flies to, relative to the obstacle
    bool power;
    bool discSurvives, obstacleSurvives;
    int hitEffects;
  };
  const Case cases[] = {
      {"wall, power disc", kWall, {0, 1, 0}, true, true, true, 0},
      {"wall, ordinary disc", kWall, {0, 1, 0}, false, false, true, 1},
      {"ball sensor, power disc", kBall, {0, 1.3f, 0}, true, true, true, 0},
      {"ball sensor, ordinary disc", kBall, {0, 1.3f, 0}, false, false, true, 1},
      {"ball's own volume, ordinary disc", kBall, {0, 0.3f, 0.7f}, false, true, true, 0},
      {"drum, power disc", kDrum, {0, 0.6f, 0}, true, false, false, 0},
      {"prop, power disc", kProp, {0, 0.4f, 0}, true, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The ball swings during the flight, so no extra frames run before it. Ten frames turn it 7.5
    // degrees, which moves a sensor 2 below the pivot only about 0.26 sideways.
    cs::Ref<cs::SceneObject> obstacle = Spawn(c.path, obstacles, {0, 0, 5});
    InitStage();
    const cs::Vec3 target = obstacle->transform().position() + c.target;
    cs::Ref<BulletController> disc = Disc(target - cs::Vec3(0, 0, 2), c.power);
    const int effectsBefore = Roots("Fx Hit");
    Fly(disc, target);
    EXPECT_EQ(static_cast<bool>(disc), c.discSurvives);
    EXPECT_EQ(static_cast<bool>(obstacle), c.obstacleSurvives);
    EXPECT_EQ(Roots("Fx Hit") - effectsBefore, c.hitEffects);
    // All the obstacles stand at the same spot, so a wall left over would stop the next ordinary
    // disc.
    if (disc) world.DestroyNow(&disc->object());
    if (obstacle) world.DestroyNow(obstacle.get());
    Frames(1);
  }
}

// The first swing covers 45 degrees in 60 frames, each later one 90 in the same time. The ball is
// not linked to the stage here, as its swing does not need one.
TEST_F(ObstaclesTest, TheBallSwingsFortyFiveDegreesEachWayEverySecond) {
  cs::SceneObject* ball = Spawn(kBall, obstacles, {0, 0, 5});
  auto* controller = ball->GetComponent<ObstaclesController>();
  cs::SceneObject* pivot = controller->root.get();
  ASSERT_NE(pivot, nullptr);
  const auto angle = [&] {  // signed roll, -180..180
    const float z = pivot->transform().eulerAngles().z;
    return z > 180 ? z - 360 : z;
  };

  Frames(30);
  EXPECT_NEAR(angle(), 22.5f, 0.1f) << "linear, from the authored upright pose";
  // LEFT goes with a growing angle and RIGHT with a falling one; the value has already flipped on
  // the frame that reaches an end.
  EXPECT_EQ(controller->dir, EDir::LEFT);
  Frames(30);
  EXPECT_NEAR(angle(), 45, 0.1f);
  EXPECT_EQ(controller->dir, EDir::RIGHT);
  // Back and forth, 2 s a cycle, without drifting over many cycles.
  for (int cycle = 0; cycle < 5; ++cycle) {
    Frames(60);
    EXPECT_NEAR(angle(), -45, 0.1f) << "cycle " << cycle;
    EXPECT_EQ(controller->dir, EDir::LEFT);
    Frames(60);
    EXPECT_NEAR(angle(), 45, 0.1f) << "cycle " << cycle;
    EXPECT_EQ(controller->dir, EDir::RIGHT);
  }
  // The sensor swings with the ball: 2 m below the pivot, out to the side.
  const cs::Vec3 sensor = pivot->Find("Sensor")->transform().position();
  const cs::Vec3 top = pivot->transform().position();
  // The loop ends at +45 degrees, so the sensor is 2 · sin 45° = 1.41 out on the +x side.
  EXPECT_NEAR(sensor.x - top.x, 2 * std::sin(glm::radians(45.0f)), 1e-2f);
}

TEST_F(ObstaclesTest, ABrokenPropLeavesItsBrokenCopyWhereItStood) {
  cs::SceneObject* props = world.CreateObject("Props", &stage->object());
  // The raised parent makes local and world positions differ: the prop's local (2, 0, 5) is (2,
  // 0.5, 5) in the world, so a copy placed in the wrong space would be 0.5 off.
  props->transform().SetPosition({0, 0.5f, 0});
  cs::Ref<cs::SceneObject> prop = Spawn(kProp, props, {2, 0, 5});
  Frames(1);
  Fly(Disc({2, 0.9f, 3}, true), {2, 0.9f, 5});
  EXPECT_FALSE(prop);
  ASSERT_EQ(props->childCount(), 1u) << "the copy replaces the prop under the same parent";
  cs::SceneObject* broken = props->child(0);
  EXPECT_EQ(broken->name(), "Broken");
  EXPECT_TRUE(broken->activeInHierarchy());
  EXPECT_GE(broken->childCount(), 3u) << "a few pieces";
  EXPECT_NEAR(glm::distance(broken->transform().position(), cs::Vec3(2, 0.5f, 5)), 0, 1e-4f);
}

}  // namespace
}  // namespace curveshot::test
