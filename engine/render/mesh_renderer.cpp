/*
 * Keeps renderers on the render list while they are enabled, and answers where a mesh is and
 * whether it was lately in view. Bounds come from the named mesh and the transform, so they need
 * no drawing.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/static_batching.h"

namespace cs {

// Never leaves a dangling entry behind, whatever the teardown order.
Renderer::~Renderer() {
  RenderRegistry::Forget(*this, listSlot_);
}

void Renderer::OnEnabled() {
  RenderRegistry::Add(*this, kind_, listSlot_);
}

void Renderer::OnDisabled() {
  RenderRegistry::Remove(*this, listSlot_);
}

bool Renderer::isVisible() const {
  // Marked in frame 10, it is visible in 10 and 11 but not in 12. The first test stops the initial
  // -1 from passing in frame 0.
  return visibleFrame_ >= 0 && visibleFrame_ + 1 >= world().time().frameCount();
}

const Mesh* MeshRenderer::FindMesh() const {
  meshFound_ = MeshLibrary::Shared().Find(mesh.name);
  // The name is kept only on success, so an unknown mesh is searched for on each call and appears
  // once registered.
  if (meshFound_) meshFoundName_ = mesh.name;
  return meshFound_;
}

Bounds MeshRenderer::worldBounds() const {
  const Mesh* m = resolvedMesh();
  // Without a mesh this gives a box of no size at the object's position.
  const Bounds local = m ? m->bounds : Bounds{};
  return local.Transformed(transform().localToWorld());
}

void MeshRenderer::SetStaticBatch(std::shared_ptr<StaticBatch> batch, uint32_t member) {
  batch_ = std::move(batch);
  batchMember_ = member;
}

void MeshRenderer::OnCreated() {
  if (!resolvedMesh())
    log::Warn("MESH: [{}] '{}' is not a known mesh; nothing is drawn", object().Path(), mesh.name);
}

}  // namespace cs
