// Catmull-Rom paths: the sampled curve, and path tweens that travel it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/tween/catmull_rom_path.h"
#include "tween_rig.h"

namespace cs {
namespace {

using test::TweenRig;

// Tests the sampled curve by itself first, asking for points by distance travelled, and then the
// tweens that move an object along such a curve. The tween tests step the world frame by frame and
// judge the positions they record: how near they come to the waypoints, how even the steps are,
// which way the object faces and where it ends. Options are chained onto a path tween before its
// first frame runs.
TEST(PathCurve, PassesThroughEveryPointWithGrowingDistances) {
  const std::vector<Vec3> points = {{0, 0, 0}, {2, 1, 0}, {3, 3, 2}, {1, 4, 5}};
  for (int resolution : {1, 4, 10}) {
    SCOPED_TRACE(resolution);
    CatmullRomPath path;
    path.Build(points, resolution);
    // The resolution is the number of samples per segment, plus one for the closing point: four
    // points make three segments, so 10 gives 31 samples and point i sits at sample i * 10.
    ASSERT_EQ(path.sampleCount(), 3u * resolution + 1);
    // The sum of the straight lines between neighbouring points is the lower bound for the length
    // of the curve.
    float chords = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(path.sample(i * resolution), points[i]);
      if (i > 0) chords += glm::length(points[i] - points[i - 1]);
    }
    EXPECT_GE(path.length(), chords - 1e-4f) << "a curve through the points is never shorter";
    // Distances before the start or past the end are held at the end points.
    EXPECT_EQ(path.PointAt(-1), points.front());
    EXPECT_EQ(path.PointAt(path.length() + 1), points.back());
    for (float d = 0.01f; d <= path.length(); d += path.length() / 50) {
      // Two places 0.01 apart along the path can be no further apart in a straight line, so a
      // larger gap would mean the distance was not turned into the right place on the curve.
      const float chord = glm::length(path.PointAt(d) - path.PointAt(d - 0.01f));
      EXPECT_LE(chord, 0.01f + 1e-4f) << "distances are measured along the path";
    }
  }
}

TEST(PathCurve, StraightEvenPointsGiveAStraightEvenPath) {
  CatmullRomPath path;
  path.Build(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 10);
  EXPECT_NEAR(path.length(), 3, 1e-5f);
  Vec3 dir;
  // The samples around this lie at 1.2 and 1.3, so the result has to come from between two
  // samples.
  const Vec3 p = path.PointAt(1.25f, &dir);
  EXPECT_NEAR(p.x, 1.25f, 1e-5f);
  EXPECT_NEAR(p.y, 0, 1e-6f);
  EXPECT_NEAR(dir.x, 1, 1e-5f);
}

TEST(PathCurve, DegeneratePathsStayPut) {
  CatmullRomPath path;
  path.Build(std::vector<Vec3>{}, 10);
  // With no points at all the answer is the origin.
  EXPECT_EQ(path.PointAt(1), Vec3(0));
  path.Build(std::vector<Vec3>{{1, 2, 3}, {1, 2, 3}}, 10);
  // Starts as non-zero so that the last check proves a zero direction was written. Coincident
  // points give a path of no length, which has no direction to normalize.
  Vec3 dir{5};
  EXPECT_EQ(path.PointAt(0.5f, &dir), Vec3(1, 2, 3));
  EXPECT_EQ(dir, Vec3(0));
}

// Positions of the object at each frame of a path tween, the start included.
std::vector<Vec3> Trail(TweenRig& rig, int frames) {
  // The result has frames + 1 entries, so trail[i] - trail[i - 1] is the move made in frame i.
  std::vector<Vec3> trail = {rig.transform().position()};
  for (int i = 0; i < frames; ++i) {
    rig.Frames(1);
    trail.push_back(rig.transform().position());
  }
  return trail;
}

TEST(PathTween, StartsWhereTheObjectIsAndPassesThroughEachWaypoint) {
  TweenRig rig;
  rig.transform().SetPosition({0, 1, 0});
  const std::vector<Vec3> waypoints = {{3, 2, 1}, {5, 0, 4}, {2, -1, 6}, {0, 1, 8}};
  int completed = 0;
  rig.tweens.MovePath(rig.transform(), waypoints, 1)
      .SetEase(Ease::kLinear)
      .SetResolution(10)
      .OnComplete([&] { ++completed; });
  const std::vector<Vec3> trail = Trail(rig, 60);
  // The longest move in a single frame, which sets the tolerances below.
  float step = 0;
  for (size_t i = 1; i < trail.size(); ++i)
    step = std::max(step, glm::length(trail[i] - trail[i - 1]));
  EXPECT_LE(glm::length(trail[1] - Vec3(0, 1, 0)), step + 1e-5f) << "first step leaves the start";
  for (const Vec3& w : waypoints) {
    float nearest = 1e9f;
    for (const Vec3& p : trail)
      nearest = std::min(nearest, glm::length(p - w));
    // A waypoint the path crosses lies between two recorded positions, so the nearer one is at
    // most half a step away.
    EXPECT_LE(nearest, step / 2 + 1e-4f) << w.x << "," << w.y << "," << w.z;
  }
  EXPECT_EQ(trail.back(), waypoints.back());
  EXPECT_EQ(completed, 1);
}

TEST(PathTween, LinearEaseTravelsAtConstantSpeed) {
  for (int resolution : {5, 10, 30}) {
    SCOPED_TRACE(resolution);
    TweenRig rig;
    // Segments from 1 to 5 units long, gently bent: a spline played by its own parameter would
    // run five times faster on the long one.
    const std::vector<Vec3> waypoints = {{1, 0, 0.2f}, {5.5f, 1, 1.5f}, {7, 2, 3}, {7.5f, 4, 5}};
    rig.tweens.MovePath(rig.transform(), waypoints, 2)
        .SetEase(Ease::kLinear)
        .SetResolution(resolution);
    const std::vector<Vec3> trail = Trail(rig, 120);
    float total = 0;
    for (size_t i = 1; i < trail.size(); ++i)
      total += glm::length(trail[i] - trail[i - 1]);
    // The mean step. The recorded steps are straight lines and come out slightly short where the
    // path bends, hence the 3% margin below.
    const float expected = total / 120;
    for (size_t i = 1; i < trail.size(); ++i)
      EXPECT_NEAR(glm::length(trail[i] - trail[i - 1]), expected, expected * 0.03f) << i;
  }
}

TEST(PathTween, LookAtFacesTheWayItMoves) {
  TweenRig rig;
  rig.tweens.MovePath(rig.transform(), {{2, 0, 1}, {4, 1, 1.5f}, {6, 1, 3}, {6, 3, 5}}, 1)
      .SetEase(Ease::kLinear)
      .SetResolution(20)
      .SetLookAt();
  Vec3 previous = rig.transform().position();
  // One frame short of the 60 the tween lasts, so it is still moving at each check and the move
  // has a length to normalize.
  for (int i = 0; i < 59; ++i) {
    rig.Frames(1);
    const Vec3 moved = rig.transform().position() - previous;
    previous = rig.transform().position();
    // The move is a straight line across the frame while the object faces along the curve, so they
    // may differ by about 11 degrees, whose cosine is 0.98.
    EXPECT_GT(glm::dot(rig.transform().forward(), glm::normalize(moved)), 0.98f) << i;
  }
}

TEST(PathTween, RelativeAndLocalWaypoints) {
  struct Case {
    const char* name;
    bool local, relative;
    Vec3 endWorld;
  };
  // The object starts at local (1, 0, 0) under a parent at (10, 0, 0); the last waypoint is (0, 0,
  // 3).
  const std::vector<Case> cases = {{"world", false, false, {0, 0, 3}},
                                   {"world, relative", false, true, {11, 0, 3}},
                                   {"local", true, false, {10, 0, 3}},
                                   {"local, relative", true, true, {11, 0, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TweenRig rig;
    SceneObject* parent = rig.world.CreateObject("Parent");
    parent->transform().SetPosition({10, 0, 0});
    rig.object->SetParent(parent, false);
    rig.transform().SetLocalPosition({1, 0, 0});
    const std::vector<Vec3> waypoints = {{0, 2, 0}, {0, 0, 3}};
    Tween t = c.local ? rig.tweens.MoveLocalPath(rig.transform(), waypoints, 0.5f)
                      : rig.tweens.MovePath(rig.transform(), waypoints, 0.5f);
    // Relative waypoints are offsets from the start in the space of the tween. In world space that
    // is (11, 0, 0) + (0, 0, 3); in local space it is (1, 0, 0) + (0, 0, 3), which the parent then
    // shifts by 10 to the same place.
    t.SetRelative(c.relative);
    rig.Frames(31);
    const Vec3 p = rig.transform().position();
    EXPECT_NEAR(glm::length(p - c.endWorld), 0, 1e-4f) << p.x << "," << p.y << "," << p.z;
  }
}

TEST(PathTween, IncrementalLoopsCarryOnFromTheEnd) {
  TweenRig rig;
  rig.tweens.MovePath(rig.transform(), {{1, 1, 0}, {2, 0, 0}}, 0.5f)
      .SetLoops(3, LoopType::kIncremental);
  rig.Frames(100);
  // Each loop adds the 2 units covered by the first, so x ends its loops at 2, 4 and 6. Three
  // loops take 90 of the 100 frames.
  EXPECT_NEAR(rig.transform().position().x, 6, 1e-4f);
}

// Paths borrow pre-sized buffers and give them back: more paths at once than there are spare
// buffers, longer ones than a spare holds, and the rounds after them all still land on their
// last waypoint (a buffer handed to two slots, or one lost with stale samples, would not).
TEST(PathTween, ManyPathsAtOnceInRoundsEachReachTheirEnd) {
  TweenRig rig;
  constexpr int kMovers = static_cast<int>(TweenSystem::kPathBufferCount) + 8;
  std::vector<SceneObject*> movers;
  for (int i = 0; i < kMovers; ++i)
    movers.push_back(rig.world.CreateObject("Mover"));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    for (int i = 0; i < kMovers; ++i) {
      // Every third path is longer than a spare buffer holds.
      const size_t count = i % 3 == 0 ? TweenSystem::kPathBufferPoints + 4 : 3 + i % 5;
      std::vector<Vec3> waypoints;
      // x holds the mover and y the round, so samples left over from another path would put the
      // object visibly off its line. Points are 0.5 apart in z: mover 1 has 4 of them and ends at
      // z = 2.
      for (size_t k = 1; k <= count; ++k)
        waypoints.push_back({static_cast<float>(i), static_cast<float>(round), k * 0.5f});
      // Durations of 0.25 to 0.4 s make the paths end after 15, 18, 21 or 24 frames, so buffers
      // come back at different times. The 40 frames below outlast them all, and the next round
      // starts with every path finished.
      rig.tweens.MovePath(movers[i]->transform(), waypoints, 0.25f + 0.05f * (i % 4));
    }
    rig.Frames(40);
    for (int i = 0; i < kMovers; ++i) {
      const size_t count = i % 3 == 0 ? TweenSystem::kPathBufferPoints + 4 : 3 + i % 5;
      const Vec3 end{static_cast<float>(i), static_cast<float>(round), count * 0.5f};
      EXPECT_LT(glm::length(movers[i]->transform().position() - end), 1e-4f) << "mover " << i;
    }
  }
}

}  // namespace
}  // namespace cs
