#include "engine/render/mesh_renderer.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/static_batching.h"

namespace cs {

// Never leaves a dangling entry behind, whatever the teardown order.
Renderer::~Renderer() {
  RenderRegistry::Remove(*this);
}

void Renderer::OnEnabled() {
  RenderRegistry::Add(*this, kind_);
}

void Renderer::OnDisabled() {
  RenderRegistry::Remove(*this);
}

bool Renderer::isVisible() const {
  return visibleFrame_ >= 0 && visibleFrame_ + 1 >= world().time().frameCount();
}

const Mesh* MeshRenderer::resolvedMesh() const {
  return MeshLibrary::Shared().Find(mesh.name);
}

Bounds MeshRenderer::worldBounds() const {
  const Mesh* m = resolvedMesh();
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
