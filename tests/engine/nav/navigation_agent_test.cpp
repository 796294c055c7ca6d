// Agents walking stage floors: arriving around obstacles, stopping, warping, following outside
// moves, speed and slow motion, turning (also from a rotation set from outside), and the cases
// where an agent cannot move.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "nav_rig.h"

namespace cs::test {
namespace {

// A 12 × 30 floor with a wall across it that leaves a gap on the +x side (x from 3 to 6).
struct WalledFloor : NavRig {
  NavigationSurface* floor = Floor("Floor", {0, 0, 0}, 12, 30);
  SceneObject* wall = Block("Wall", {-1.5f, 0, 0}, {9, 2, 1});
  Box wallBox{{-1.5f, 1, 0}, {4.5f, 1, 0.5f}};
  WalledFloor() { EXPECT_TRUE(floor->BuildNavMesh()); }
};

TEST(NavigationAgent, ReachesItsDestinationAroundAnObstacleAndHoldsWhileStopped) {
  WalledFloor rig;
  NavigationAgent* agent = rig.Agent("Enemy", {-3, 0, -8});
  agent->stoppingDistance = 0.5f;
  const Vec3 goal{-3, 0, 8};
  ASSERT_TRUE(agent->SetDestination(goal));
  bool enteredWall = false;
  float widest = -10;
  auto watch = [&] {
    enteredWall |= rig.wallBox.Contains(PositionOf(agent) + Vec3(0, 0.5f, 0));
    widest = std::max(widest, PositionOf(agent).x);
  };

  // Half-way it is stopped: it stays exactly where it was, then goes on when released.
  rig.RunUntil([&] { return PositionOf(agent).z > -3; }, 600, watch);
  agent->isStopped = true;
  const Vec3 stoppedAt = PositionOf(agent);
  rig.Frames(60);
  EXPECT_EQ(PositionOf(agent), stoppedAt);
  EXPECT_EQ(agent->velocity(), Vec3(0));
  EXPECT_FALSE(agent->hasPath());
  agent->isStopped = false;

  ASSERT_GT(rig.RunUntil([&] { return agent->arrived(); }, 900, watch), 0);
  EXPECT_FALSE(enteredWall);
  EXPECT_GT(widest, 3.0f) << "the path goes round the open end of the wall";
  EXPECT_LE(FlatDistance(PositionOf(agent), goal), agent->stoppingDistance + 0.05f);
  EXPECT_NEAR(PositionOf(agent).y, 0.0f, 0.05f) << "agents stand on the floor, not above it";
  EXPECT_LE(agent->remainingDistance(), agent->stoppingDistance);
  rig.Frames(30);  // braking after arrival stays within the stopping distance
  EXPECT_LE(FlatDistance(PositionOf(agent), goal), agent->stoppingDistance + 0.05f);
}

TEST(NavigationAgent, ChasesADestinationThatKeepsMoving) {
  WalledFloor rig;
  NavigationAgent* agent = rig.Agent("Enemy", {-3, 0, -8});
  // The target walks across the far side of the wall and back behind it, a little every frame,
  // as a player would; the agent is told every frame.
  Vec3 target{-4, 0, 6};
  bool enteredWall = false;
  for (int frame = 0; frame < 600; ++frame) {
    target.x = std::min(4.0f, -4.0f + 0.02f * static_cast<float>(frame));
    if (frame > 400) target.z = std::max(-6.0f, target.z - 0.05f);
    EXPECT_TRUE(agent->SetDestination(target));
    rig.Frames(1);
    enteredWall |= rig.wallBox.Contains(PositionOf(agent) + Vec3(0, 0.5f, 0));
  }
  rig.RunUntil([&] { return agent->arrived(); }, 300);
  EXPECT_FALSE(enteredWall);
  EXPECT_LT(FlatDistance(PositionOf(agent), target), 0.1f);
}

TEST(NavigationAgent, AvoidsAnotherAgentComingTheOtherWay) {
  NavRig rig;
  ASSERT_TRUE(rig.Floor("Floor", {0, 0, 0}, 12, 30)->BuildNavMesh());
  NavigationAgent* a = rig.Agent("A", {0, 0, -8});
  NavigationAgent* b = rig.Agent("B", {0, 0, 8});
  a->SetDestination({0, 0, 8});
  b->SetDestination({0, 0, -8});
  float closest = 100;
  rig.RunUntil([&] { return a->arrived() && b->arrived(); }, 900,
               [&] { closest = std::min(closest, FlatDistance(PositionOf(a), PositionOf(b))); });
  EXPECT_TRUE(a->arrived() && b->arrived());
  EXPECT_GT(closest, 0.8f) << "radii 0.5 each: they pass side by side, not through each other";
}

TEST(NavigationAgent, DistanceCoveredFollowsSpeedAndTimeScale) {
  struct Case {
    const char* name;
    float speed;
    float timeScale;
    float speedAfterHalf;  // changed at run time half-way through
    float expectedMetres;  // in 60 frames
  };
  const std::vector<Case> cases = {
      {"full speed", 2, 1, 2, 2},
      {"slow motion halves it", 2, 0.5f, 2, 1},
      {"speed raised half-way applies at once", 2, 1, 4, 3},
      {"time scale 0 freezes", 2, 0, 2, 0},
      {"speed 0 never moves", 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavRig rig;
    ASSERT_TRUE(rig.Floor("Floor", {0, 0, 0}, 12, 30)->BuildNavMesh());
    NavigationAgent* agent = rig.Agent("Runner", {0, 0, -12});
    agent->speed = c.speed;
    agent->acceleration = 1000;  // no run-up, so distance is speed × time
    agent->SetDestination({0, 0, 12});
    rig.Frames(1);  // the path is planned in the first step
    rig.world.time().SetTimeScale(c.timeScale);
    const Vec3 start = PositionOf(agent);
    rig.Frames(30);
    agent->speed = c.speedAfterHalf;
    rig.Frames(30);
    EXPECT_NEAR(glm::distance(PositionOf(agent), start), c.expectedMetres, 0.1f);
  }
}

TEST(NavigationAgent, ArrivesInAboutDistanceOverSpeedAndStopsThere) {
  struct Case {
    float speed;
    float stoppingDistance;
  };
  // The enemies' own speed is 0.2 m/s: they must not crawl the last metre.
  const std::vector<Case> cases = {{0.2f, 0}, {0.2f, 1}, {1, 0}, {3.5f, 0}, {3.5f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", stop " << c.stoppingDistance);
    NavRig rig;
    ASSERT_TRUE(rig.Floor("Floor", {0, 0, 0}, 12, 30)->BuildNavMesh());
    NavigationAgent* agent = rig.Agent("Enemy", {0, 0, 0});
    agent->speed = c.speed;
    agent->stoppingDistance = c.stoppingDistance;
    const Vec3 goal{0, 0, 2 + c.stoppingDistance};  // 2 m to walk
    agent->SetDestination(goal);
    // Walking time, plus getting up to speed and braking at the default 8 m/s².
    const float allowedSeconds = 2 / c.speed * 1.1f + 2 * c.speed / agent->acceleration;
    const int frames = rig.RunUntil([&] { return agent->arrived(); }, 6000);
    ASSERT_GT(frames, 0);
    EXPECT_LT(static_cast<float>(frames) * kFrame, allowedSeconds);
    rig.Frames(120);  // braking after arrival
    EXPECT_NEAR(FlatDistance(PositionOf(agent), goal), c.stoppingDistance, 0.06f);
    EXPECT_EQ(agent->velocity(), Vec3(0));
  }
}

TEST(NavigationAgent, TurnsToFaceItsMotionAtAngularSpeed) {
  struct Case {
    float angularSpeed;
    float yawAfterHalfSecond;
    float yawAfterTwoSeconds;
  };
  // Walking +x from facing +z: the yaw goes from 0 towards 90.
  for (const Case& c : {Case{60, 30, 90}, Case{360, 90, 90}, Case{0, 0, 0}}) {
    SCOPED_TRACE(c.angularSpeed);
    NavRig rig;
    ASSERT_TRUE(rig.Floor("Floor", {0, 0, 0}, 30, 12)->BuildNavMesh());
    NavigationAgent* agent = rig.Agent("Runner", {-12, 0, 0});
    agent->angularSpeed = c.angularSpeed;
    agent->speed = 2;
    agent->SetDestination({12, 0, 0});
    rig.Frames(30);
    EXPECT_NEAR(agent->object().transform().eulerAngles().y, c.yawAfterHalfSecond, 3.0f);
    rig.Frames(90);
    EXPECT_NEAR(agent->object().transform().eulerAngles().y, c.yawAfterTwoSeconds, 1.0f);
  }
}

// Turned by something else (a knock-back, a tween) once it faces its motion: it turns back from
// where it was put, at its angular speed, and keeps the tilt it was given.
TEST(NavigationAgent, TurnsBackFromARotationSomethingElseGaveIt) {
  NavRig rig;
  ASSERT_TRUE(rig.Floor("Floor", {0, 0, 0}, 30, 12)->BuildNavMesh());
  NavigationAgent* agent = rig.Agent("Runner", {-12, 0, 0});
  agent->angularSpeed = 60;
  agent->speed = 2;
  agent->SetDestination({12, 0, 0});
  rig.Frames(120);
  Transform& t = agent->object().transform();
  ASSERT_NEAR(t.eulerAngles().y, 90, 1.0f);

  t.SetEulerAngles({10, 0, 0});
  rig.Frames(30);
  EXPECT_NEAR(t.eulerAngles().y, 30, 3.0f);
  EXPECT_NEAR(t.eulerAngles().x, 10, 0.01f);
  rig.Frames(60);
  EXPECT_NEAR(t.eulerAngles().y, 90, 1.0f);
}

TEST(NavigationAgent, CarriesOnFromWhereSomethingElseMovedIt) {
  NavRig rig;
  ASSERT_TRUE(rig.Floor("Floor", {0, 0, 0}, 12, 30)->BuildNavMesh());
  NavigationAgent* agent = rig.Agent("Enemy", {0, 0, -10});
  agent->SetDestination({0, 0, 10});
  rig.Frames(30);

  // A push while walking: the agent goes on from the new place instead of snapping back.
  agent->object().transform().SetPosition({4, 0, -2});
  rig.Frames(1);
  EXPECT_LT(FlatDistance(PositionOf(agent), {4, 0, -2}), 0.2f);

  // A tween while stopped: the agent leaves the object where the tween put it.
  agent->isStopped = true;
  rig.Frames(1);
  for (int i = 1; i <= 10; ++i) {
    agent->object().transform().SetPosition({4, 0, -2.0f + 0.1f * static_cast<float>(i)});
    rig.Frames(1);
  }
  EXPECT_EQ(PositionOf(agent), Vec3(4, 0, -1));
  rig.Frames(30);
  EXPECT_EQ(PositionOf(agent), Vec3(4, 0, -1));

  agent->isStopped = false;
  EXPECT_GT(rig.RunUntil([&] { return agent->arrived(); }, 600), 0);
  EXPECT_LT(FlatDistance(PositionOf(agent), {0, 0, 10}), 0.1f);
}

TEST(NavigationAgent, WarpPlacesItOnTheNearestMeshPointOfAnySurface) {
  NavRig rig;
  NavigationSurface* a = rig.Floor("Stage 0", {0, 0, 0}, 12, 30);
  NavigationSurface* b = rig.Floor("Stage 1", {0, 2, 40}, 12, 30);
  ASSERT_TRUE(a->BuildNavMesh());
  ASSERT_TRUE(b->BuildNavMesh());
  NavigationAgent* agent = rig.Agent("Enemy", {0, 0, 0});
  rig.Frames(1);
  ASSERT_EQ(agent->surface(), a);

  struct Case {
    const char* name;
    Vec3 to;
    bool accepted;
    Vec3 expected;  // where the object ends up
    NavigationSurface* surface;
  };
  const std::vector<Case> cases = {
      {"on the same floor", {3, 0, 5}, true, {3, 0, 5}, a},
      {"onto another floor, snapped to its height", {-2, 2.5f, 45}, true, {-2, 2, 45}, b},
      {"nowhere near a mesh: refused, nothing moves", {50, 0, 0}, false, {-2, 2, 45}, b},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(agent->Warp(c.to), c.accepted);
    EXPECT_LT(glm::distance(PositionOf(agent), c.expected), 0.05f);
    EXPECT_EQ(agent->surface(), c.surface);
  }
  EXPECT_EQ(a->agentCount(), 0);
  EXPECT_EQ(b->agentCount(), 1);

  // It walks on from where it was warped to.
  agent->SetDestination({2, 2, 35});
  EXPECT_GT(rig.RunUntil([&] { return agent->arrived(); }, 600), 0);
  EXPECT_LT(FlatDistance(PositionOf(agent), {2, 2, 35}), 0.1f);
}

TEST(NavigationAgent, LeavesItsCrowdWhenDisabledOrDestroyed) {
  NavRig rig;
  NavigationSurface* floor = rig.Floor("Floor", {0, 0, 0}, 12, 30);
  ASSERT_TRUE(floor->BuildNavMesh());
  NavigationAgent* agent = rig.Agent("Enemy", {0, 0, -10});
  NavigationAgent* other = rig.Agent("Other", {2, 0, -10});
  agent->SetDestination({0, 0, 10});
  rig.Frames(30);
  EXPECT_EQ(floor->agentCount(), 2);

  agent->SetEnabled(false);
  EXPECT_EQ(floor->agentCount(), 1);
  const Vec3 parked = PositionOf(agent);
  rig.Frames(30);
  EXPECT_EQ(PositionOf(agent), parked);

  agent->SetEnabled(true);
  agent->SetDestination({0, 0, 10});
  EXPECT_GT(rig.RunUntil([&] { return agent->arrived(); }, 600), 0);

  rig.world.DestroyNow(&other->object());
  EXPECT_EQ(floor->agentCount(), 1);
  rig.Frames(5);
}

TEST(NavigationAgent, AnAgentThatCannotMoveWarnsOnceAndStaysStill) {
  struct Case {
    const char* name;
    Vec3 start;
    Vec3 destination;
    int32_t maxAgents;
    const char* warning;
  };
  const std::vector<Case> cases = {
      {"placed off every mesh", {100, 0, 100}, {0, 0, 5}, 8, "is on no navigation mesh"},
      {"destination far from the mesh", {0, 0, 0}, {0, 0, 60}, 8, "more than 5 m from"},
      {"crowd already full", {1, 0, 0}, {0, 0, 5}, 1, "is full (maxAgents 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavRig rig;
    NavigationSurface* floor = rig.Floor("Floor", {0, 0, 0}, 12, 30);
    floor->maxAgents = c.maxAgents;
    ASSERT_TRUE(floor->BuildNavMesh());
    rig.Agent("First", {-3, 0, 0});
    rig.Frames(1);
    LogCapture capture;
    NavigationAgent* agent = rig.Agent("Stuck", c.start);
    for (int i = 0; i < 60; ++i) {
      EXPECT_FALSE(agent->SetDestination(c.destination));  // the enemy asks every frame
      rig.Frames(1);
    }
    EXPECT_EQ(CountLines(capture, LogLevel::kWarn, c.warning), 1);
    EXPECT_EQ(CountLines(capture, LogLevel::kWarn, "[Stuck]"), 1) << "one warning, one cause";
    EXPECT_EQ(PositionOf(agent), c.start);
    EXPECT_EQ(agent->velocity(), Vec3(0));
  }
}

TEST(NavigationAgent, WithoutANavigationSystemNothingMovesAndEachWarnsOnce) {
  World world;
  LogCapture capture;
  SceneObject* floorObject = world.CreateObject("Floor");
  floorObject->AddComponent<NavigationSurface>();
  SceneObject* enemy = world.CreateObject("Enemy");
  auto* agent = enemy->AddComponent<NavigationAgent>();
  EXPECT_FALSE(agent->SetDestination({0, 0, 5}));
  for (int i = 0; i < 30; ++i)
    world.RunFrame(kFrame);
  EXPECT_EQ(CountLines(capture, LogLevel::kWarn, "no NavigationSystem"), 2);
  EXPECT_EQ(enemy->transform().position(), Vec3(0));
}

}  // namespace
}  // namespace cs::test
