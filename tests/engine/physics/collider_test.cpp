// Colliders and bodies facing bad data: invalid sizes, missing meshes, a world without physics.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/mesh_collider.h"
#include "physics_rig.h"

namespace cs {
namespace {

using test::PhysicsRig;

// Gives colliders and bodies unusable sizes, meshes and masses, or a world without physics, and
// checks both what is logged and what still works. Each LogCapture is created before the
// components, so that it sees their first warning. The tests then repeat whatever could cause a
// second warning and use this helper to require exactly one. The last test needs no log: it reads
// the reported state back through a field visitor.
int WarningsContaining(const LogCapture& capture, std::string_view text) {
  int n = 0;
  for (const LogLine& line : capture.lines())
    if (line.level == LogLevel::kWarn && line.message.find(text) != std::string::npos) ++n;
  return n;
}

TEST(Collider, InvalidSizesWarnOnceWithThePathAndFallBackToATinyShape) {
  struct Case {
    const char* name;
    // Returns the base type, so that one loop can switch any of the shapes off and on.
    std::function<Collider*(SceneObject*)> add;
    // Holds the value exactly as the case set it, so the warning must quote the bad number and not
    // the replacement size.
    std::string_view problem;
  };
  const std::vector<Case> cases = {
      {"box with a zero side",
       [](SceneObject* o) {
         auto* c = o->AddComponent<BoxCollider>();
         c->SetSize({0, 1, 1});
         return c;
       },
       "BoxCollider size (0, 1, 1)"},
      {"box with a negative side",
       [](SceneObject* o) {
         auto* c = o->AddComponent<BoxCollider>();
         c->SetSize({1, -2, 1});
         return c;
       },
       "BoxCollider size (1, -2, 1)"},
      {"sphere of radius 0",
       [](SceneObject* o) {
         auto* c = o->AddComponent<SphereCollider>();
         c->SetRadius(0);
         return c;
       },
       "SphereCollider radius 0"},
      {"sphere of radius NaN",
       [](SceneObject* o) {
         auto* c = o->AddComponent<SphereCollider>();
         // NaN needs its own case because every ordered comparison with it is false: a plain test
         // for radius <= 0 would let it through.
         c->SetRadius(std::nanf(""));
         return c;
       },
       "SphereCollider radius nan"},
      {"capsule of negative radius",
       [](SceneObject* o) {
         auto* c = o->AddComponent<CapsuleCollider>();
         c->SetRadius(-1);
         return c;
       },
       "CapsuleCollider radius -1"},
      {"capsule of negative height",
       [](SceneObject* o) {
         auto* c = o->AddComponent<CapsuleCollider>();
         c->SetHeight(-2);
         return c;
       },
       "CapsuleCollider height -2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture capture;
    PhysicsRig rig;
    SceneObject* parent = rig.Object("Stage", {0, 0, 0});
    SceneObject* o = rig.Object("Crate", {0, 0, 0}, parent);
    Collider* collider = c.add(o);
    rig.Body(o, true);
    rig.Frames(3);
    // Leaving and re-entering the world with the same bad size must not warn again.
    collider->SetEnabled(false);
    collider->SetEnabled(true);
    // The scale changes the collider's size in the world while the size set on it stays invalid,
    // another occasion on which it could warn twice.
    o->transform().SetLocalScale({2, 2, 2});
    rig.Frames(3);
    EXPECT_EQ(WarningsContaining(capture, c.problem), 1);
    // Counts by object path instead of by problem, so a second warning with different wording
    // would fail here.
    EXPECT_EQ(WarningsContaining(capture, "PHYSICS: [Stage/Crate]"), 1);
    EXPECT_TRUE(collider->inWorld()) << "still there, only tiny";
    std::vector<Collider*> found;
    // The body has gravity and may have moved during the frames, so the query is centred on its
    // current position and not on the origin.
    EXPECT_EQ(rig.physics.OverlapSphere(o->transform().position(), 0.1f, found), 1u);
  }
}

TEST(Collider, MeshColliderWithoutAMeshWarnsOnceAndStaysOut) {
  LogCapture capture;
  PhysicsRig rig;
  SceneObject* o = rig.Object("Ramp", {0, 0, 0});
  auto* c = o->AddComponent<MeshCollider>();
  c->SetMesh("no such mesh");
  // Switching it off and on gives the collider another chance to enter, and to warn, while the
  // mesh is still missing.
  c->SetEnabled(false);
  c->SetEnabled(true);
  rig.Frames(2);
  EXPECT_FALSE(c->inWorld());
  EXPECT_EQ(WarningsContaining(capture, "PHYSICS: [Ramp] MeshCollider has no mesh"), 1);
  c->SetMesh("box");
  // No frame runs between SetMesh and this check: the collider enters during the call.
  EXPECT_TRUE(c->inWorld()) << "a usable mesh brings it in";
}

TEST(Collider, WithoutAPhysicsWorldComponentsWarnOncePerWorldAndDoNothing) {
  LogCapture capture;
  World world;
  SceneObject* a = world.CreateObject("A");
  auto* box = a->AddComponent<BoxCollider>();
  auto* body = a->AddComponent<Rigidbody>();
  SceneObject* b = world.CreateObject("B");
  auto* sphere = b->AddComponent<SphereCollider>();
  // Both calls come before any frame and have no physics body to act on; they must leave the
  // object at the origin.
  body->AddForce({1, 0, 0});
  body->SetVelocity({1, 0, 0});
  for (int i = 0; i < 5; ++i)
    world.RunFrame(test::kFrame);
  EXPECT_FALSE(box->inWorld());
  EXPECT_FALSE(body->inWorld());
  EXPECT_FALSE(sphere->inWorld());
  EXPECT_EQ(a->transform().position(), Vec3(0));
  EXPECT_EQ(WarningsContaining(capture, "needs a PhysicsWorld"), 1);
  // Three components lack a physics world, yet the one warning names the first that was added.
  EXPECT_EQ(WarningsContaining(capture, "PHYSICS: [A] BoxCollider"), 1);
}

TEST(Rigidbody, InvalidMassWarnsOnceAndActsAsOneKilogram) {
  LogCapture capture;
  PhysicsRig rig;
  SceneObject* o = rig.Object("Ghost", {0, 0, 0});
  rig.Sphere(o, 0.5f);
  Rigidbody* rb = rig.Body(o);
  rb->SetMass(0);
  // A second invalid value, different from the first, must not add a second warning.
  rb->SetMass(-3);
  rb->AddForce({2, 0, 0}, ForceMode::kImpulse);
  // An impulse of 2 divided by the fallback mass of 1 kg gives 2 m/s, readable at once without a
  // physics step.
  EXPECT_NEAR(rb->velocity().x, 2, 1e-5f);
  EXPECT_EQ(WarningsContaining(capture, "PHYSICS: [Ghost] Rigidbody mass"), 1);
}

TEST(Collider, StateDescribesTriggerSizeAndBodyMotion) {
  PhysicsRig rig;
  SceneObject* o = rig.Object("Crate", {0, 5, 0});
  o->transform().SetLocalScale({2, 1, 1});
  rig.Box(o, {1, 2, 3}, true);
  Rigidbody* rb = rig.Body(o);
  // One position axis and a different rotation axis, so that swapped groups or a wrong axis order
  // would show in the flags below.
  rb->SetConstraints(Freeze::kPositionX | Freeze::kRotationZ);
  rb->SetVelocity({0, 0, 4});
  // State fields point at values that live only during the call: copy them as they come.
  struct Recorder final : FieldVisitor {
    std::map<std::string, bool, std::less<>> bools;
    std::map<std::string, Vec3, std::less<>> vectors;
    std::map<std::string, std::vector<bool>, std::less<>> flags;
    void Visit(std::string_view name, const FieldRef& f) override {
      if (f.kind == FieldKind::kBool) bools[std::string(name)] = f.as<bool>();
      if (f.kind == FieldKind::kVec3) vectors[std::string(name)] = f.as<Vec3>();
      // An array is read through its accessor, element by element. Elements are taken as bools,
      // which suits the frozen flags checked below but not an array of another kind.
      if (f.kind == FieldKind::kArray)
        for (size_t i = 0; i < f.array->size(f.data); ++i)
          flags[std::string(name)].push_back(f.array->element(f.data, i).as<bool>());
    }
  };
  Recorder collider;
  o->GetComponent<BoxCollider>()->DescribeState(collider);
  EXPECT_TRUE(collider.bools["isTrigger"]);
  EXPECT_TRUE(collider.bools["inWorld"]);
  // The size (1, 2, 3) times the scale (2, 1, 1) gives (2, 2, 3).
  EXPECT_EQ(collider.vectors["size"], Vec3(2, 2, 3)) << "in world units";
  Recorder body;
  rb->DescribeState(body);
  EXPECT_EQ(body.vectors["velocity"], Vec3(0, 0, 4));
  EXPECT_FALSE(body.bools["useGravity"]);
  EXPECT_EQ(body.flags["frozenPosition"], (std::vector<bool>{true, false, false}));
  EXPECT_EQ(body.flags["frozenRotation"], (std::vector<bool>{false, false, true}));
}

}  // namespace
}  // namespace cs
