// Queries: a sphere overlap finds exactly the colliders whose shape meets the sphere, and a ray
// finds the nearest one.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/mesh_collider.h"
#include "physics_rig.h"

namespace cs {
namespace {

using test::PhysicsRig;

// Builds small scenes in a PhysicsRig, queries its PhysicsWorld and compares what comes back by
// object name. Names are sorted here because the tests do not depend on the order in which a query
// reports its colliders, so an expected list with several names must be alphabetical. The overlap
// tests cover shape accuracy, scaling, moving ancestors and reuse of the result vector, and the
// last test covers rays. Where a transform changes after the world has started, a frame is run
// before the next query.
std::vector<std::string> NamesOf(const std::vector<Collider*>& colliders) {
  std::vector<std::string> names;
  for (const Collider* c : colliders)
    names.push_back(c->object().name());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(OverlapSphere, FindsExactlyTheShapesThatMeetTheSphere) {
  struct Case {
    const char* name;
    std::function<void(PhysicsRig&)> build;
    std::vector<std::string> inside;  // with triggers
    std::vector<std::string> insideIgnoringTriggers;
  };
  // Every case asks about the unit sphere at the origin.
  const std::vector<Case> cases = {
      {"sphere reaching in",
       [](PhysicsRig& r) {
         // The near side is at 1.4 - 0.5 = 0.9, inside the unit sphere.
         r.Sphere(r.Object("In", {1.4f, 0, 0}), 0.5f);
       },
       {"In"},
       {"In"}},
      {"sphere just beyond the surface",
       [](PhysicsRig& r) {
         // The near side is at 1.01, so a miss by only 0.01 must still count as a miss.
         r.Sphere(r.Object("Out", {1.51f, 0, 0}), 0.5f);
       },
       {},
       {}},
      {"small box in the corner of the sphere's bounding box",
       [](PhysicsRig& r) {
         // The nearest corner is at 0.65 on each axis, which is 0.65 * sqrt(3) = 1.126 from the
         // origin. A test against bounding boxes alone would wrongly report it.
         r.Box(r.Object("Corner", {0.75f, 0.75f, 0.75f}), {0.2f, 0.2f, 0.2f});
       },
       {},
       {}},
      {"box whose face reaches in",
       [](PhysicsRig& r) {
         r.Box(r.Object("Face", {1.4f, 0, 0}), {1, 1, 1});
       },
       {"Face"},
       {"Face"}},
      {"box turned so that its edge reaches in, and the same box square on",
       [](PhysicsRig& r) {
         // Turned and Square have the same size and distance, so only the rotation can make the
         // results differ. The turned edge is at about 0.893.
         SceneObject* turned = r.Object("Turned", {1.6f, 0, 0});
         turned->transform().SetEulerAngles({0, 0, 45});  // edge at 1.6 - 0.707
         r.Box(turned, {1, 1, 1});
         r.Box(r.Object("Square", {0, 1.6f, 0}), {1, 1, 1});  // face at 1.1
       },
       {"Turned"},
       {"Turned"}},
      {"scaled box",
       [](PhysicsRig& r) {
         // The scaled half depth is 1.2. Without the scale the box would end at z = 1.5 and be
         // missed.
         SceneObject* o = r.Object("Scaled", {0, 0, 2});
         o->transform().SetLocalScale({1, 1, 2.4f});  // reaches to z = 0.8
         r.Box(o, {1, 1, 1});
       },
       {"Scaled"},
       {"Scaled"}},
      {"capsules lying across, near and far",
       [](PhysicsRig& r) {
         // Near's surface comes down to y = 0.9, while Far's only comes up to y = -1.1. If the
         // disabled box were found, Near would be listed twice.
         SceneObject* near = r.Object("Near", {0, 1.1f, 0});
         r.Box(near, {1, 1, 1})->SetEnabled(false);  // a disabled collider is not found
         auto* c = near->AddComponent<CapsuleCollider>();
         c->SetRadius(0.2f);
         c->SetHeight(3);
         c->SetDirection(CapsuleDirection::kZ);
         SceneObject* far = r.Object("Far", {0, -1.3f, 0});
         auto* d = far->AddComponent<CapsuleCollider>();
         d->SetRadius(0.2f);
         d->SetDirection(CapsuleDirection::kX);
       },
       {"Near"},
       {"Near"}},
      {"one child of a compound body in, the other out",
       [](PhysicsRig& r) {
         // Object sets a world position after parenting, so Front is at z = 1.4 and not at 3 +
         // 1.4. The Rigidbody is added last, when both colliders already exist below it.
         SceneObject* body = r.Object("Body", {0, 0, 3});
         r.Box(r.Object("Front", {0, 0, 1.4f}, body), {1, 1, 1});  // face at 0.9
         r.Box(r.Object("Back", {0, 0, 4}, body), {1, 1, 1});
         r.Body(body);
       },
       {"Front"},
       {"Front"}},
      {"a trigger",
       [](PhysicsRig& r) {
         // The zone encloses the whole query sphere, so it must be found even though the two
         // surfaces never cross.
         r.Sphere(r.Object("Zone", {0, 0, 0}), 3, true);
       },
       {"Zone"},
       {}},
      {"a mesh floor below, within and beyond reach",
       [](PhysicsRig& r) {
         for (auto [name, y] : {std::pair{"Floor", -0.9f}, std::pair{"Deep", -1.1f}}) {
           SceneObject* o = r.Object(name, {0, y, 0});
           o->SetActive(false);  // named before it joins the world
           o->AddComponent<MeshCollider>()->SetMesh("plane");
           o->SetActive(true);
         }
       },
       {"Floor"},
       {"Floor"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh rig for each case keeps the shapes of one case out of the next.
    PhysicsRig rig;
    c.build(rig);
    std::vector<Collider*> found;
    // No frame has run yet, so colliders must be found as soon as they are added.
    EXPECT_EQ(rig.physics.OverlapSphere({0, 0, 0}, 1, found), c.inside.size());
    EXPECT_EQ(NamesOf(found), c.inside);
    rig.physics.OverlapSphere({0, 0, 0}, 1, found, QueryTriggers::kIgnore);
    EXPECT_EQ(NamesOf(found), c.insideIgnoringTriggers);
    rig.Frames(3);  // the same after the world has stepped
    rig.physics.OverlapSphere({0, 0, 0}, 1, found);
    EXPECT_EQ(NamesOf(found), c.inside);
  }
}

TEST(OverlapSphere, ScalingATransformResizesItsShapes) {
  PhysicsRig rig;
  SceneObject* ball = rig.Object("Ball", {2, 0, 0});
  rig.Sphere(ball, 0.5f);  // reaches x = 1.5
  SceneObject* plank = rig.Object("Plank", {0, 0, -2});
  rig.Box(plank, {1, 1, 1});  // reaches z = -1.5
  SceneObject* body = rig.Object("Body", {0, 2, 0});
  rig.Box(body, {1, 1, 1});  // reaches y = 1.5
  rig.Body(body);
  std::vector<Collider*> found;
  rig.Frames(1);
  // Each shape starts 0.5 short of the query sphere, so later hits can only come from the scaling.
  EXPECT_EQ(rig.physics.OverlapSphere({0, 0, 0}, 1, found), 0u);
  // The radius becomes 0.5 * 3 = 1.5 and the ball reaches x = 0.5, although its scale along X is
  // still 1.
  ball->transform().SetLocalScale({1, 3, 1});   // a sphere takes its largest axis
  // The half depth becomes 1, so the plank ends at z = -1 and just touches the sphere, which
  // counts as meeting it.
  plank->transform().SetLocalScale({1, 1, 2});  // a box each axis
  body->transform().SetLocalScale({3, 3, 3});
  rig.Frames(1);
  rig.physics.OverlapSphere({0, 0, 0}, 1, found);
  EXPECT_EQ(NamesOf(found), (std::vector<std::string>{"Ball", "Body", "Plank"}));
  ball->transform().SetLocalScale({0, 0, 0});  // vanished: a tiny shape, no warning
  rig.Frames(1);
  rig.physics.OverlapSphere({0, 0, 0}, 1, found);
  EXPECT_EQ(NamesOf(found), (std::vector<std::string>{"Body", "Plank"}));
}

// Physics skips transforms that have not changed since it last read them; a change anywhere
// above a collider, however it is made, must still reach it.
TEST(OverlapSphere, CollidersFollowWhicheverAncestorMoves) {
  struct Rig : PhysicsRig {
    // Root / Body (kinematic) / Bone / Zone (trigger rider), and Root / Holder / Wall (static).
    SceneObject* root = Object("Root", {0, 0, 0});
    // Members are initialised in declaration order, and each object is the parent of a later one,
    // so these lines cannot be reordered freely.
    SceneObject* body = Object("Body", {0, 0, 0}, root);
    SceneObject* bone = Object("Bone", {0, 0, 0}, body);
    SceneObject* zone = Object("Zone", {0, 0, 0}, bone);
    SceneObject* holder = Object("Holder", {0, 0, 10}, root);
    // Wall has the same world position as Holder, so its local position is zero. The re-parenting
    // case relies on that.
    SceneObject* wall = Object("Wall", {0, 0, 10}, holder);
    Rig() {
      Body(body, false, true);
      Sphere(zone, 0.25f, true);
      Box(wall, {0.5f, 0.5f, 0.5f});
    }
  };
  struct Case {
    const char* name;
    std::function<void(Rig&)> change;
    Vec3 zone, wall;  // where each is found after one frame
  };
  const Case cases[] = {
      {"root moved",
       [](Rig& r) {
         r.root->transform().SetPosition({5, 0, 0});
       },
       {5, 0, 0},
       {5, 0, 10}},
      {"bone moved under a still body",
       [](Rig& r) {
         // The body's own transform does not change here, so checking only the body for changes
         // would leave the zone behind.
         r.bone->transform().SetLocalPosition({0, 3, 0});
       },
       {0, 3, 0},
       {0, 0, 10}},
      {"body turned",
       [](Rig& r) {
         r.body->transform().SetLocalEulerAngles({0, 0, 90});
       },
       {0, 0, 0},
       {0, 0, 10}},
      {"body turned with an offset bone",
       [](Rig& r) {
         // A quarter turn about Z carries the bone's offset from (2, 0, 0) to (0, 2, 0).
         r.bone->transform().SetLocalPosition({2, 0, 0});
         r.body->transform().SetLocalEulerAngles({0, 0, 90});
       },
       {0, 2, 0},
       {0, 0, 10}},
      {"moved and read by game code before the step",
       [](Rig& r) {
         // Reading the wall's position before the step must not use up the change that physics
         // still has to notice.
         r.holder->transform().SetLocalPosition({0, -4, 10});
         (void)r.wall->transform().position();
       },
       {0, 0, 0},
       {0, -4, 10}},
      {"re-parented keeping its local placement",
       [](Rig& r) {
         // Wall is about to land on the root's origin, where Zone started. Lifting the bone by 3
         // keeps them apart, so each query finds exactly one name.
         r.bone->transform().SetLocalPosition({0, 3, 0});
         r.wall->SetParent(r.root, false);
       },
       {0, 3, 0},
       {0, 0, 0}},
      {"moved away and back in one frame",
       [](Rig& r) {
         // The net change is nothing, so both colliders must end up where they began.
         r.root->transform().SetPosition({0, 7, 0});
         r.root->transform().SetPosition({0, 0, 0});
       },
       {0, 0, 0},
       {0, 0, 10}},
  };
  for (const Case& c : cases) {
    Rig rig;
    // Physics gets to read the starting poses first, so that what follows is a change to known
    // transforms.
    rig.Frames(2);
    c.change(rig);
    rig.Frames(1);
    std::vector<Collider*> found;
    // The tiny probe only hits if the collider is close to the expected place; Zone's radius is
    // 0.25.
    rig.physics.OverlapSphere(c.zone, 0.05f, found);
    EXPECT_EQ(NamesOf(found), std::vector<std::string>{"Zone"}) << c.name;
    rig.physics.OverlapSphere(c.wall, 0.05f, found);
    EXPECT_EQ(NamesOf(found), std::vector<std::string>{"Wall"}) << c.name;
    // Nothing else moves it on later frames.
    rig.Frames(2);
    rig.physics.OverlapSphere(c.zone, 0.05f, found);
    EXPECT_EQ(NamesOf(found), std::vector<std::string>{"Zone"}) << c.name << ", later";
  }
}

TEST(OverlapSphere, ReusesTheCallersVector) {
  PhysicsRig rig;
  rig.Sphere(rig.Object("A", {0, 0, 0}), 0.5f);
  // The stale null entries would remain in the result if the query appended to the vector.
  std::vector<Collider*> found = {nullptr, nullptr, nullptr};
  EXPECT_EQ(rig.physics.OverlapSphere({0, 0, 0}, 1, found), 1u);
  EXPECT_EQ(found.size(), 1u) << "replaced, not appended";
  EXPECT_EQ(rig.physics.OverlapSphere({0, 0, 0}, -1, found), 0u) << "a negative radius: nothing";
}

TEST(Raycast, HitsTheNearestColliderAndCanSkipTriggers) {
  PhysicsRig rig;
  // Mist is a trigger in front of two solid boxes, so the same ray gives different answers with
  // and without triggers.
  rig.Box(rig.Object("Mist", {0, 0, 3}), {2, 2, 0.5f}, true);
  rig.Box(rig.Object("Wall", {0, 0, 5}), {2, 2, 1});
  rig.Box(rig.Object("Backstop", {0, 0, 9}), {2, 2, 1});
  RaycastHit hit;
  // The direction has length 2 on purpose. The distance must still be in world units: 3 - 0.25 =
  // 2.75 to the front of Mist.
  ASSERT_TRUE(rig.physics.Raycast({0, 0, 0}, {0, 0, 2}, 100, hit));
  EXPECT_EQ(hit.collider->object().name(), "Mist");
  EXPECT_NEAR(hit.distance, 2.75f, 1e-3f);
  ASSERT_TRUE(rig.physics.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit, QueryTriggers::kIgnore));
  EXPECT_EQ(hit.collider->object().name(), "Wall");
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1, 1e-3f) << "facing the ray's origin";
  // The wall's front is at 4.5, beyond the limit of 4, and Mist at 2.75 is ignored.
  EXPECT_FALSE(rig.physics.Raycast({0, 0, 0}, {0, 0, 1}, 4, hit, QueryTriggers::kIgnore))
      << "out of reach";
  EXPECT_FALSE(rig.physics.Raycast({0, 0, 0}, {0, 1, 0}, 100, hit)) << "nothing that way";
  // A zero vector cannot be normalised, so the query must report no hit.
  EXPECT_FALSE(rig.physics.Raycast({0, 0, 0}, {0, 0, 0}, 100, hit)) << "no direction";
}

}  // namespace
}  // namespace cs
