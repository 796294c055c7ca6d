// Static batching merges meshes per material into world space, remembers each member's part
// and leaves out members that are hidden.
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/static_batching.h"

namespace cs {
namespace {

// Tests place red box renderers under a stage object, combine them, and inspect the batch each
// renderer then points to. A renderer keeps its batch and its member index, and the batch uses
// that index to find the member's index range and to tell whether it is visible. Position,
// material and colour must be set before combining, because they are baked into or decide the
// merged mesh.
MeshRenderer* AddBox(World& world, SceneObject* parent, const char* name, const Vec3& p,
                     const char* material, bool isStatic = true) {
  SceneObject* o = world.CreateObject(name, parent);
  o->transform().SetLocalPosition(p);
  auto* r = o->AddComponent<MeshRenderer>();
  r->mesh.name = "box";
  r->material.name = material;
  r->isStatic = isStatic;
  r->color = {1, 0, 0, 1};
  return r;
}

TEST(StaticBatching, MergesOneBatchPerMaterialInWorldSpace) {
  World world;
  SceneObject* stage = world.CreateObject("Stage");
  stage->transform().SetPosition({0, 0, 10});
  MeshRenderer* a = AddBox(world, stage, "A", {1, 0, 0}, "stone");
  MeshRenderer* b = AddBox(world, stage, "B", {-1, 0, 0}, "stone");
  MeshRenderer* c = AddBox(world, stage, "C", {0, 2, 0}, "wood");
  MeshRenderer* loose = AddBox(world, stage, "Loose", {0, 5, 0}, "stone", /*isStatic=*/false);

  // The result counts the batches made, one for stone and one for wood. The loose box is stone
  // too, but it is not marked static and so stays out.
  EXPECT_EQ(CombineStaticBatches(*stage, /*onlyMarkedStatic=*/true), 2);
  ASSERT_NE(a->staticBatch(), nullptr);
  EXPECT_EQ(a->staticBatch(), b->staticBatch());
  EXPECT_NE(a->staticBatch(), c->staticBatch());
  EXPECT_EQ(loose->staticBatch(), nullptr);

  const StaticBatch& stone = *a->staticBatch();
  const Mesh& box = *MeshLibrary::Shared().Find("box");
  ASSERT_EQ(stone.members.size(), 2u);
  EXPECT_EQ(stone.positions.size(), 2 * box.positions.size());
  EXPECT_EQ(stone.indices.size(), 2 * box.indices.size());
  // Members are laid out one after another, so B's range starts right after the indices of A.
  EXPECT_EQ(stone.members[b->batchMember()].firstIndex, box.indices.size());
  // World placement is baked in: the two boxes side by side around (0, 0, 10).
  EXPECT_FLOAT_EQ(stone.bounds.min().x, -1.5f);
  // The unit box at x = 1 ends at 1 + 0.5, and the one at -1 starts at -1 - 0.5.
  EXPECT_FLOAT_EQ(stone.bounds.max().x, 1.5f);
  EXPECT_FLOAT_EQ(stone.bounds.center.z, 10);
  EXPECT_EQ(stone.colors[0], 0xFF0000FFu) << "red baked into the vertices (RGBA, R low)";
  for (uint32_t index : stone.indices)
    EXPECT_LT(index, stone.positions.size());
}

TEST(StaticBatching, AMemberThatIsHiddenIsLeftOut) {
  World world;
  SceneObject* stage = world.CreateObject("Stage");
  MeshRenderer* a = AddBox(world, stage, "A", {1, 0, 0}, "stone");
  MeshRenderer* b = AddBox(world, stage, "B", {2, 0, 0}, "stone");
  MeshRenderer* c = AddBox(world, stage, "C", {3, 0, 0}, "stone");
  CombineStaticBatches(*stage);
  const StaticBatch& batch = *a->staticBatch();
  // Deactivating the object and disabling the component both hide a member. Visibility is asked
  // for per member, so nothing has to be combined again.
  b->object().SetActive(false);
  c->SetEnabled(false);
  EXPECT_TRUE(batch.MemberVisible(a->batchMember()));
  EXPECT_FALSE(batch.MemberVisible(b->batchMember()));
  EXPECT_FALSE(batch.MemberVisible(c->batchMember()));
  // `a` is gone after this call, so its slot is given below as a literal 0. The batch itself must
  // outlive its member, as the other two still use it.
  world.DestroyNow(&a->object());
  EXPECT_FALSE(batch.MemberVisible(0));
}

TEST(StaticBatching, CombiningAgainLeavesBatchedRenderersAlone) {
  World world;
  SceneObject* stage = world.CreateObject("Stage");
  MeshRenderer* a = AddBox(world, stage, "A", {1, 0, 0}, "stone");
  EXPECT_EQ(CombineStaticBatches(*stage), 1);
  StaticBatch* first = a->staticBatch();
  AddBox(world, stage, "New", {5, 0, 0}, "stone");
  EXPECT_EQ(CombineStaticBatches(*stage), 1) << "only the new one";
  EXPECT_EQ(a->staticBatch(), first);
  // The new box shares the material but gets a batch of its own, so the first batch's member
  // indices stay valid.
  EXPECT_EQ(first->members.size(), 1u);
}

TEST(StaticBatching, RenderersWithoutAMeshAreSkipped) {
  World world;
  SceneObject* stage = world.CreateObject("Stage");
  MeshRenderer* r = AddBox(world, stage, "Odd", {0, 0, 0}, "stone");
  r->mesh.name = "no-such-mesh";
  // The name finds no mesh, and no empty batch is made for the material either.
  EXPECT_EQ(CombineStaticBatches(*stage), 0);
  EXPECT_EQ(r->staticBatch(), nullptr);
}

}  // namespace
}  // namespace cs
