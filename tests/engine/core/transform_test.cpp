#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace cs {
namespace {

void ExpectNear(const Vec3& a, const Vec3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

TEST(Transform, EulerAnglesRoundTrip) {
  const Vec3 cases[] = {{0, 0, 0},  {0, 90, 0},  {30, 45, 60}, {350, 10, 270},
                        {89, 0, 0}, {0, 180, 0}, {10, 200, 5}, {45, 0, 90}};
  for (const Vec3& e : cases) {
    const Quat q = QuatFromEuler(e);
    const Quat back = QuatFromEuler(EulerFromQuat(q));
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5) << e.x << "," << e.y << "," << e.z;
  }
  ExpectNear(EulerFromQuat(QuatFromEuler({30, 45, 60})), {30, 45, 60}, "exact angles back");
  ExpectNear(EulerFromQuat(QuatFromEuler({-90, 0, 0})), {270, 0, 0}, "wrapped to [0, 360)");
}

TEST(Transform, LeftHandedYawTurnsForwardToTheRight) {
  World world;
  Transform& t = world.CreateObject("A")->transform();
  t.SetEulerAngles({0, 90, 0});
  ExpectNear(t.forward(), {1, 0, 0}, "yaw 90 looks along +X");
  t.SetEulerAngles({90, 0, 0});
  ExpectNear(t.forward(), {0, -1, 0}, "pitch 90 looks down");
}

TEST(Transform, WorldAndLocalSpacesUnderARotatedScaledParent) {
  World world;
  SceneObject* parent = world.CreateObject("P");
  SceneObject* child = world.CreateObject("C", parent);
  parent->transform().SetPosition({10, 0, 0});
  parent->transform().SetEulerAngles({0, 90, 0});
  parent->transform().SetLocalScale({2, 2, 2});
  child->transform().SetLocalPosition({0, 0, 1});

  ExpectNear(child->transform().position(), {12, 0, 0}, "child world position");
  ExpectNear(parent->transform().InverseTransformPoint({12, 0, 0}), {0, 0, 1}, "inverse point");
  ExpectNear(parent->transform().TransformDirection({0, 0, 1}), {1, 0, 0}, "direction");

  child->transform().SetPosition({10, 4, 0});
  ExpectNear(child->transform().localPosition(), {0, 2, 0}, "world setter converts to local");

  // Moving the parent moves the cached child.
  parent->transform().SetPosition({0, 0, 0});
  ExpectNear(child->transform().position(), {0, 4, 0}, "cached world matrix refreshed");
}

TEST(Transform, ReparentKeepsWorldPlacementOrLocalOnRequest) {
  World world;
  SceneObject* a = world.CreateObject("A");
  SceneObject* b = world.CreateObject("B");
  a->transform().SetPosition({5, 0, 0});
  b->transform().SetPosition({1, 2, 3});
  b->transform().SetEulerAngles({0, 30, 0});

  b->SetParent(a, true);
  ExpectNear(b->transform().position(), {1, 2, 3}, "kept world position");
  ExpectNear(b->transform().eulerAngles(), {0, 30, 0}, "kept world rotation");

  b->SetParent(nullptr, false);
  ExpectNear(b->transform().position(), {-4, 2, 3}, "kept local position");
}

TEST(Transform, RefusesCyclesAndFindsByPath) {
  World world;
  SceneObject* a = world.CreateObject("A");
  SceneObject* b = world.CreateObject("B", a);
  SceneObject* c = world.CreateObject("C", b);
  a->SetParent(c);
  EXPECT_EQ(a->parent(), nullptr) << "an object cannot become its own descendant";
  EXPECT_EQ(world.Find("A/B/C"), c);
  EXPECT_EQ(a->Find("B/C"), c);
  EXPECT_EQ(world.Find("A/X"), nullptr);
  EXPECT_EQ(c->Path(), "A/B/C");
}

}  // namespace
}  // namespace cs
