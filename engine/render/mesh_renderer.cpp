#include "engine/render/mesh_renderer.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace cs {

const Mesh* MeshRenderer::resolvedMesh() const { return MeshLibrary::Shared().Find(mesh.name); }

Bounds MeshRenderer::worldBounds() const {
  const Mesh* m = resolvedMesh();
  const Bounds local = m ? m->bounds : Bounds{};
  return local.Transformed(transform().localToWorld());
}

void MeshRenderer::OnCreated() {
  if (!resolvedMesh())
    log::Warn("MESH: [{}] '{}' is not a known mesh; nothing is drawn", object().Path(), mesh.name);
}

}  // namespace cs
