// Navigation-mesh builds of stage floors: what counts as floor, obstacles, rebuilds, several
// surfaces at once, failed builds, and the live state in the scene dump.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/scene_dump.h"
#include "nav_rig.h"

namespace cs::test {
namespace {

bool PassesBeyondX(const std::vector<Vec3>& corners, float x, bool positive) {
  return std::any_of(corners.begin(), corners.end(),
                     [&](const Vec3& c) { return positive ? c.x > x : c.x < x; });
}

TEST(NavigationSurface, RebuildAfterMovingAnObstacleChangesThePath) {
  NavRig rig;
  NavigationSurface* floor = rig.Floor("Floor", {0, 0, 0}, 12, 30);
  // A wall across the floor leaving a 3 m gap at one end.
  SceneObject* wall = rig.Block("Wall", {-1.5f, 0, 0}, {9, 2, 1});
  ASSERT_TRUE(floor->BuildNavMesh());
  const Vec3 from{-3, 0, -8}, to{3, 0, 8};
  std::vector<Vec3> corners;
  ASSERT_TRUE(floor->CalculatePath(from, to, corners));
  EXPECT_TRUE(PassesBeyondX(corners, 3.0f, true)) << "through the gap on the +x side";
  for (const Vec3& c : corners) {  // clear of the wall's end by about the agent radius
    if (std::abs(c.z) < 1) {
      EXPECT_GE(c.x, 3.0f + floor->agentRadius - floor->cellSize);
    }
  }

  NavigationAgent* agent = rig.Agent("Enemy", from);
  agent->SetDestination(to);
  rig.Frames(60);  // on its way to the +x gap

  // The wall moves to leave the gap at the -x end. Nothing changes until the mesh is rebuilt.
  wall->transform().SetPosition({1.5f, 1, 0});
  ASSERT_TRUE(floor->CalculatePath(from, to, corners));
  EXPECT_TRUE(PassesBeyondX(corners, 3.0f, true));
  ASSERT_TRUE(floor->BuildNavMesh());
  ASSERT_TRUE(floor->CalculatePath(from, to, corners));
  EXPECT_TRUE(PassesBeyondX(corners, -3.0f, false)) << "now through the gap on the -x side";
  EXPECT_FALSE(PassesBeyondX(corners, 3.0f, true));

  // The walking agent stays on the rebuilt mesh and re-plans through the new gap.
  EXPECT_EQ(agent->surface(), floor);
  const Box movedWall{{1.5f, 1, 0}, {4.5f, 1, 0.5f}};
  bool enteredWall = false, usedNewGap = false;
  EXPECT_GT(rig.RunUntil([&] { return agent->arrived(); }, 1200,
                         [&] {
                           const Vec3 p = PositionOf(agent);
                           enteredWall |= movedWall.Contains(p + Vec3(0, 0.5f, 0));
                           usedNewGap |= std::abs(p.z) < 0.5f && p.x < -3;
                         }),
            0);
  EXPECT_FALSE(enteredWall);
  EXPECT_TRUE(usedNewGap);
}

TEST(NavigationSurface, FloorIsTheRenderersUnderItExceptAgentsAndObstacles) {
  NavRig rig;
  SceneObject* stage = rig.world.CreateObject("Stage 0");
  NavigationSurface* floor = rig.Floor("Floor", {0, 0, 0}, 12, 30, stage);
  // Under the floor: a platform (floor: walkable on top), an enemy's body (not floor).
  rig.Block("Platform", {3, 0, 8}, {3, 0.6f, 3}, /*obstacle=*/false, &floor->object());
  SceneObject* body = rig.Block("Enemy", {0, 0, -6}, {1, 2, 1}, false, &floor->object());
  body->AddComponent<NavigationAgent>();
  // Elsewhere in the stage: a crate, carved out although it is not under the floor; and a crate
  // whose obstacle is switched off, so it carves nothing and, not being under the floor, is not
  // floor either.
  rig.Block("Crate", {-3, 0, 0}, {2, 1, 2}, true, stage);
  SceneObject* off = rig.Block("Old crate", {3, 0, -10}, {2, 1, 2}, true, stage);
  off->GetComponent<NavigationObstacle>()->SetEnabled(false);
  // An invisible blocker: an obstacle with its own size and no renderer.
  SceneObject* blocker = rig.world.CreateObject("Blocker", stage);
  blocker->transform().SetPosition({3, 0.5f, 0});
  blocker->AddComponent<NavigationObstacle>()->size = {2, 1, 2};
  ASSERT_TRUE(floor->BuildNavMesh());

  struct Probe {
    const char* name;
    Vec3 at;
    bool onMesh;
    float height;     // of the mesh there
    float tolerance;  // Recast's heights are exact on the lowest floor, within a cell elsewhere
  };
  const std::vector<Probe> probes = {
      {"open floor", {0, 0, 4}, true, 0, 0.01f},
      {"top of the platform", {3, 0.6f, 8}, true, 0.6f, 0.11f},
      {"under the enemy's body", {0, 0, -6}, true, 0, 0.01f},
      {"inside the crate", {-3, 0, 0}, false, 0, 0},
      {"inside the invisible blocker", {3, 0, 0}, false, 0, 0},
      {"under the switched-off obstacle", {3, 0, -10}, true, 0, 0.01f},
  };
  const Vec3 small{0.1f, 0.2f, 0.1f};
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.name);
    Vec3 nearest;
    const bool found = floor->SamplePosition(p.at, small, nearest);
    EXPECT_EQ(found, p.onMesh);
    if (found) {
      EXPECT_NEAR(nearest.y, p.height, p.tolerance);
    }
  }
}

TEST(NavigationSurface, TwoSurfacesEachRunTheirOwnAgents) {
  NavRig rig;
  NavigationSurface* first = rig.Floor("Stage 0/Floor", {0, 0, 0}, 12, 30);
  NavigationSurface* second = rig.Floor("Stage 1/Floor", {40, 0, 0}, 12, 30);
  ASSERT_TRUE(first->BuildNavMesh());
  ASSERT_TRUE(second->BuildNavMesh());
  NavigationAgent* a = rig.Agent("A", {0, 0, -10});
  NavigationAgent* b = rig.Agent("B", {40, 0, 10});
  const Vec3 goalA{2, 0, 10}, goalB{38, 0, -10};
  a->SetDestination(goalA);
  b->SetDestination(goalB);
  EXPECT_EQ(a->surface(), first);
  EXPECT_EQ(b->surface(), second);
  EXPECT_GT(rig.RunUntil([&] { return a->arrived() && b->arrived(); }, 900), 0);
  EXPECT_LT(FlatDistance(PositionOf(a), goalA), 0.1f);
  EXPECT_LT(FlatDistance(PositionOf(b), goalB), 0.1f);
  EXPECT_EQ(first->agentCount(), 1);
  EXPECT_EQ(second->agentCount(), 1);
}

TEST(NavigationSurface, AFailedBuildLogsOneErrorNamingItAndItsAgentStaysStill) {
  struct Case {
    const char* name;
    std::function<void(NavRig&, NavigationSurface&)> spoil;
    const char* cause;
  };
  const std::vector<Case> cases = {
      {"no renderer under it",
       [](NavRig&, NavigationSurface& s) {
         s.object().GetComponent<MeshRenderer>()->mesh.name = "";
       },
       "no walkable geometry"},
      {"floor too steep",
       [](NavRig&, NavigationSurface& s) {
         s.object().transform().SetEulerAngles({60, 0, 0});
       },
       "no walkable polygons"},
      {"floor covered by an obstacle",
       [](NavRig& rig, NavigationSurface&) {
         rig.Block("Lid", {0, 0, 0}, {14, 0.2f, 32});
       },
       "no walkable polygons"},
      {"bad cell size", [](NavRig&, NavigationSurface& s) { s.cellSize = 0; }, "cellSize must be"},
      {"floor too large for its cell size",
       [](NavRig&, NavigationSurface& s) { s.cellSize = 0.01f; }, "raise cellSize"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavRig rig;
    SceneObject* stage = rig.world.CreateObject("Stage 0");
    NavigationSurface* floor = rig.Floor("Floor", {0, 0, 0}, 12, 30, stage);
    NavigationAgent* agent = rig.Agent("Enemy", {0, 0, -5});
    c.spoil(rig, *floor);
    const Vec3 start = PositionOf(agent);
    LogCapture capture;
    EXPECT_FALSE(floor->BuildNavMesh());
    agent->SetDestination({0, 0, 5});
    rig.Frames(60);
    EXPECT_EQ(CountLines(capture, LogLevel::kError, "[Stage 0/Floor]"), 1);
    EXPECT_EQ(CountLines(capture, LogLevel::kError, c.cause), 1);
    EXPECT_FALSE(floor->built());
    EXPECT_EQ(floor->polygonCount(), 0);
    EXPECT_EQ(PositionOf(agent), start);
  }
}

TEST(NavigationSurface, AFailedRebuildDropsTheOldMeshAndStopsItsAgents) {
  NavRig rig;
  NavigationSurface* floor = rig.Floor("Floor", {0, 0, 0}, 12, 30);
  ASSERT_TRUE(floor->BuildNavMesh());
  NavigationAgent* agent = rig.Agent("Enemy", {0, 0, -10});
  agent->SetDestination({0, 0, 10});
  rig.Frames(30);
  floor->maxSlope = 90;  // not a valid setting
  EXPECT_FALSE(floor->BuildNavMesh());
  const Vec3 stoppedAt = PositionOf(agent);
  rig.Frames(30);
  EXPECT_EQ(PositionOf(agent), stoppedAt);
  EXPECT_FALSE(agent->isOnNavMesh());

  // Fixed and rebuilt: the agent picks up where it stopped.
  floor->maxSlope = 45;
  ASSERT_TRUE(floor->BuildNavMesh());
  EXPECT_GT(rig.RunUntil([&] { return agent->arrived(); }, 600), 0);
}

TEST(NavigationSurface, BuildOnStartBuildsInTheFirstFrame) {
  NavRig rig;
  NavigationSurface* floor = rig.Floor("Floor", {0, 0, 0}, 12, 30);
  floor->buildOnStart = true;
  NavigationAgent* agent = rig.Agent("Enemy", {0, 0, -10});
  EXPECT_FALSE(floor->built());
  rig.Frames(1);
  EXPECT_TRUE(floor->built());
  EXPECT_EQ(agent->surface(), floor);
}

TEST(NavigationSurface, TheDumpShowsLiveStateOfSurfacesAndAgents) {
  NavRig rig;
  NavigationSurface* floor = rig.Floor("Floor", {0, 0, 0}, 12, 30);
  ASSERT_TRUE(floor->BuildNavMesh());
  NavigationAgent* agent = rig.Agent("Enemy", {0, 0, -10});
  agent->isStopped = true;
  agent->SetDestination({0, 0, 10});
  rig.Frames(1);
  const auto dump = nlohmann::json::parse(DumpScene(rig.world));
  nlohmann::json surfaceState, agentState;
  for (const auto& o : dump["objects"])
    for (const auto& c : o["components"]) {
      if (c["type"] == "NavigationSurface") surfaceState = c["state"];
      if (c["type"] == "NavigationAgent") agentState = c["state"];
    }
  EXPECT_EQ(surfaceState["built"], true);
  EXPECT_EQ(surfaceState["polygonCount"], floor->polygonCount());
  EXPECT_GT(floor->polygonCount(), 0);
  EXPECT_EQ(agentState["destination"], nlohmann::json::parse("[0,0,10]"));
  EXPECT_EQ(agentState["isStopped"], true);
  EXPECT_EQ(agentState["speed"], 3.5);
  EXPECT_NEAR(agentState["remainingDistance"].get<double>(), 20.0, 0.05);
}

}  // namespace
}  // namespace cs::test
