// Trails note their object's path after each frame's updates and let every point fade out and
// drop once it is `time` old; all of it works headless.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/trail_renderer.h"

namespace cs {
namespace {

constexpr float kStep = 1.0f / 60;

struct Rig {
  World world;
  SceneObject* object = world.CreateObject("Disc");
  TrailRenderer* trail = object->AddComponent<TrailRenderer>();
  Rig() {
    trail->time = 0.5f;
    trail->minVertexDistance = 0.1f;
    trail->startColor = {1, 1, 1, 1};
    trail->endColor = {1, 1, 1, 0};
    trail->startWidth = 0.4f;
    trail->endWidth = 0;
  }
  // One frame in which the object moves by `step`.
  void Frame(const Vec3& step) {
    object->transform().SetPosition(object->transform().position() + step);
    world.RunFrame(kStep);
  }
};

TEST(TrailRenderer, PointsFadeWithAgeAndDropOutAfterTheirTime) {
  Rig rig;
  for (int i = 0; i < 12; ++i)
    rig.Frame({0.2f, 0, 0});
  const TrailRenderer& t = *rig.trail;
  ASSERT_EQ(t.pointCount(), 12);
  // Oldest first, each older and fainter and thinner than the next.
  for (int i = 0; i + 1 < t.pointCount(); ++i) {
    EXPECT_GT(t.Age(i), t.Age(i + 1));
    EXPECT_GT(t.ColorAt(t.Age(i + 1)).a, t.ColorAt(t.Age(i)).a);
    EXPECT_GT(t.WidthAt(t.Age(i + 1)), t.WidthAt(t.Age(i)));
  }
  EXPECT_NEAR(t.point(t.pointCount() - 1).position.x, 12 * 0.2f, 1e-4f);
  EXPECT_FLOAT_EQ(t.ColorAt(0).a, 1);
  EXPECT_FLOAT_EQ(t.ColorAt(0.25f).a, 0.5f);
  EXPECT_FLOAT_EQ(t.ColorAt(0.5f).a, 0);
  EXPECT_FLOAT_EQ(t.WidthAt(0.25f), 0.2f);

  // Standing still: no new points, and the old ones go once they are half a second old.
  for (int i = 0; i < 20; ++i)
    rig.Frame({0, 0, 0});
  EXPECT_LT(t.pointCount(), 12);
  EXPECT_GT(t.pointCount(), 0);
  for (int i = 0; i < t.pointCount(); ++i)
    EXPECT_LT(t.Age(i), 0.5f);
  for (int i = 0; i < 20; ++i)
    rig.Frame({0, 0, 0});
  EXPECT_EQ(t.pointCount(), 0);
}

TEST(TrailRenderer, AgesFollowGameTime) {
  Rig rig;
  rig.world.time().SetTimeScale(0.5f);
  for (int i = 0; i < 45; ++i)  // 0.75 s of real time, 0.375 s of game time
    rig.Frame({0.2f, 0, 0});
  EXPECT_EQ(rig.trail->pointCount(), 45) << "at half speed none is half a second old yet";
}

TEST(TrailRenderer, SmallMovesAddNoPoint) {
  Rig rig;
  for (int i = 0; i < 30; ++i)
    rig.Frame({0.01f, 0, 0});
  // 0.3 m in 1 cm steps: a point every 10 cm, and the first one.
  EXPECT_EQ(rig.trail->pointCount(), 3);
}

TEST(TrailRenderer, AFullTrailDropsItsOldestPoint) {
  Rig rig;
  rig.trail->time = 100;
  for (int i = 0; i < TrailRenderer::kMaxPoints + 10; ++i)
    rig.Frame({1, 0, 0});
  ASSERT_EQ(rig.trail->pointCount(), TrailRenderer::kMaxPoints);
  EXPECT_FLOAT_EQ(rig.trail->point(0).position.x, 11);
  EXPECT_FLOAT_EQ(rig.trail->point(TrailRenderer::kMaxPoints - 1).position.x,
                  TrailRenderer::kMaxPoints + 10);
}

TEST(TrailRenderer, ShowingTheObjectAgainStartsAnEmptyTrail) {
  Rig rig;
  for (int i = 0; i < 5; ++i)
    rig.Frame({1, 0, 0});
  rig.object->SetActive(false);
  rig.object->transform().SetPosition({100, 0, 0});
  rig.object->SetActive(true);
  EXPECT_EQ(rig.trail->pointCount(), 0) << "no streak from where it was hidden";
  rig.Frame({0, 0, 0});
  ASSERT_EQ(rig.trail->pointCount(), 1);
  EXPECT_FLOAT_EQ(rig.trail->point(0).position.x, 100);
}

TEST(TrailRenderer, NotEmittingAddsNothingButOldPointsStillFade) {
  Rig rig;
  for (int i = 0; i < 5; ++i)
    rig.Frame({1, 0, 0});
  rig.trail->emitting = false;
  for (int i = 0; i < 5; ++i)
    rig.Frame({1, 0, 0});
  EXPECT_EQ(rig.trail->pointCount(), 5);
  for (int i = 0; i < 40; ++i)
    rig.Frame({1, 0, 0});
  EXPECT_EQ(rig.trail->pointCount(), 0);
}

}  // namespace
}  // namespace cs
