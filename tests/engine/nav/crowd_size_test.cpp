// Crowds far larger than a stage's handful steer with lighter settings (nav_mesh_runtime.h,
// TuningFor): they must still get everyone through and keep them apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "nav_rig.h"

namespace cs::test {
namespace {

// A block of agents, rows of ten at 1.5 m, runs up the floor round a block standing in the middle
// of its way and takes up the same formation beyond it: the middle columns have to squeeze past
// the block on both sides.
TEST(CrowdSize, CrowdsOfEverySizeGetRoundAnObstacleWithoutWalkingIntoEachOther) {
  // Closest two centres may come, as a share of the sum of their radii.
  constexpr float kMinGapShare = 0.8f;
  constexpr float kRadius = 0.35f;  // an enemy's
  // 8 and 24 run with the full settings, 40 with the middle ones, 120 with the lightest.
  for (const int count : {8, 24, 40, 120}) {
    SCOPED_TRACE(count);
    NavRig rig;
    NavigationSurface* floor = rig.Floor("Floor", {0, 0, 0}, 30, 80);
    rig.Block("Block", {0, 0, 0}, {3, 2, 1});
    floor->maxAgents = count;
    ASSERT_TRUE(floor->BuildNavMesh());
    std::vector<NavigationAgent*> agents;
    std::vector<Vec3> goals;
    const int rows = (count + 9) / 10;
    for (int i = 0; i < count; ++i) {
      const float x = -6.75f + 1.5f * static_cast<float>(i % 10);
      const float row = static_cast<float>(i / 10);
      const Vec3 at{x, 0, -6 - 1.5f * row};
      NavigationAgent* a = rig.Agent("Agent " + std::to_string(i), at);
      a->radius = kRadius;
      a->speed = 2;
      a->acceleration = 8;
      agents.push_back(a);
      goals.push_back({x, 0, 6 + 1.5f * (static_cast<float>(rows - 1) - row)});
    }
    for (size_t i = 0; i < agents.size(); ++i)
      ASSERT_TRUE(agents[i]->SetDestination(goals[i]));
    float closest = 100;
    // Reached once it came within half a metre: it may have to stop a little short where its
    // neighbours stand, and be jostled off its spot by those still arriving.
    std::vector<bool> reached(agents.size(), false);
    auto allArrived = [&] {
      for (size_t i = 0; i < agents.size(); ++i)
        reached[i] = reached[i] || FlatDistance(PositionOf(agents[i]), goals[i]) < 0.5f;
      return std::all_of(reached.begin(), reached.end(), [](bool r) { return r; });
    };
    // At most 30 m at 2 m/s: fifteen seconds; the largest crowd needs about twice that for the
    // squeeze.
    const int frames = rig.RunUntil(allArrived, 60 * 40, [&] {
      for (size_t i = 0; i < agents.size(); ++i)
        for (size_t j = i + 1; j < agents.size(); ++j)
          closest = std::min(closest, FlatDistance(PositionOf(agents[i]), PositionOf(agents[j])));
    });
    EXPECT_GT(frames, 0) << "not everyone got through";
    EXPECT_GT(closest, kMinGapShare * 2 * kRadius) << "two agents walked into each other";
  }
}

}  // namespace
}  // namespace cs::test
