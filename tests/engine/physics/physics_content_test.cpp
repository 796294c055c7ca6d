// Physics components as a level designer writes them: loaded from a template by their field
// names, registered with the engine's components, and in the world once instantiated.
#include <gtest/gtest.h>

#include "../content/content_fixture.h"
#include "engine/content/builtin_components.h"
#include "engine/content/instantiate.h"
#include "engine/core/log.h"
#include "engine/physics/mesh_collider.h"
#include "physics_rig.h"

namespace cs {
namespace {

// Takes a level designer's JSON all the way into a running world and checks that each authored
// value arrives. The text is written to a temporary content folder, loaded through a
// TemplateLibrary whose registry already knows the engine components, and instantiated in a
// PhysicsRig. Getters then confirm what the components hold, and two sphere overlaps confirm that
// the pole's placement, direction and size also reached the physics shape.
const char* kCrate = R"({
  "version": 1,
  "root": {
    "name": "Crate", "position": [0, 2, 0],
    "components": [
      {"type": "Rigidbody", "fields": {"mass": 2, "drag": 0.5, "useGravity": false,
                                       "freezeRotationY": true}},
      {"type": "BoxCollider", "fields": {"size": [1, 2, 1], "center": [0, 1, 0]}}],
    "children": [
      {"name": "Zone", "components": [
        {"type": "SphereCollider", "fields": {"radius": 0.75, "isTrigger": true}}]},
      {"name": "Pole", "position": [0, 0, 2], "components": [
        {"type": "CapsuleCollider", "fields": {"radius": 0.2, "height": 3, "direction": "Z"}}]},
      {"name": "Ramp", "position": [0, -2, 0], "components": [
        {"type": "MeshCollider", "fields": {"mesh": "plane"}}]}]
  }
})";

TEST(PhysicsContent, TemplatesAuthorBodiesAndCollidersByFieldName) {
  test::ContentFolder folder;
  folder.Write("crate.json", kCrate);
  ComponentRegistry registry;
  RegisterEngineComponents(registry);
  TemplateLibrary library(registry, folder.dir());
  std::vector<std::string> errors;
  const Template* t = library.Load("crate.json", errors);
  ASSERT_NE(t, nullptr) << ::testing::PrintToString(errors);

  test::PhysicsRig rig;
  // The capture has to exist before Instantiate, because the warning is logged while the crate
  // joins the world.
  LogCapture capture;
  SceneObject* crate = Instantiate(rig.world, *t);
  EXPECT_TRUE(capture.Contains(LogLevel::kWarn, "[Crate/Ramp] a MeshCollider cannot be part"))
      << "a mesh rides along a simulated body but is no part of its shape";
  auto* rb = crate->GetComponent<Rigidbody>();
  auto* box = crate->GetComponent<BoxCollider>();
  auto* zone = crate->FindChild("Zone")->GetComponent<SphereCollider>();
  auto* pole = crate->FindChild("Pole")->GetComponent<CapsuleCollider>();
  auto* ramp = crate->FindChild("Ramp")->GetComponent<MeshCollider>();
  ASSERT_TRUE(rb && box && zone && pole && ramp);
  // Every number compared here is exact in binary floating point, so plain equality works.
  EXPECT_EQ(rb->mass(), 2);
  EXPECT_EQ(rb->drag(), 0.5f);
  EXPECT_FALSE(rb->useGravity());
  EXPECT_EQ(rb->constraints(), Freeze::kRotationY);
  EXPECT_EQ(box->size(), Vec3(1, 2, 1));
  EXPECT_EQ(box->center(), Vec3(0, 1, 0));
  EXPECT_TRUE(zone->isTrigger());
  EXPECT_EQ(zone->radius(), 0.75f);
  EXPECT_EQ(pole->direction(), CapsuleDirection::kZ);
  EXPECT_EQ(pole->height(), 3);
  EXPECT_EQ(ramp->mesh().name, "plane");
  // Only the crate has a Rigidbody, so the three children must find it through their parent. The
  // ramp is included although it was warned about.
  for (Collider* c : std::initializer_list<Collider*>{box, zone, pole, ramp}) {
    SCOPED_TRACE(c->object().name());
    EXPECT_TRUE(c->inWorld());
    EXPECT_EQ(c->attachedRigidbody(), rb) << "colliders below a body belong to it";
  }
  // Half a second under gravity would drop the crate by more than a metre.
  rig.Frames(30);
  EXPECT_EQ(crate->transform().position(), Vec3(0, 2, 0)) << "no gravity, nothing pushing";
  std::vector<Collider*> found;
  // The pole lies along Z around (0, 2, 2), 3 long: from z = 0.5 to 3.5.
  rig.physics.OverlapSphere({0, 2.3f, 3.3f}, 0.25f, found);
  // The capsule's inner segment ends at z = 3.3, so the query centre is 0.3 above it, within the
  // combined radii of 0.45.
  EXPECT_EQ(found, std::vector<Collider*>{pole});
  // Here the centre is 0.5 from the segment's end, just over 0.45.
  rig.physics.OverlapSphere({0, 2, 3.8f}, 0.25f, found);
  EXPECT_TRUE(found.empty());
}

}  // namespace
}  // namespace cs
