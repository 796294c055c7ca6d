/*
 * Supplies a mesh as collider geometry, resolving it anew on each request.
 */
#include "engine/physics/mesh_collider.h"

#include "engine/core/scene_object.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace cs {

void MeshCollider::SetMesh(std::string_view name) {
  // Compares names only, so setting the same name again does not reload its triangles.
  if (mesh_.name == name) return;
  mesh_.name = std::string(name);
  Reregister();  // new triangles
}

const Mesh* MeshCollider::resolvedMesh() const {
  // A set name decides alone; the renderer's mesh is no fallback for it.
  if (!mesh_.name.empty()) return MeshLibrary::Shared().Find(mesh_.name);
  const MeshRenderer* renderer = object().GetComponent<MeshRenderer>();
  return renderer ? renderer->resolvedMesh() : nullptr;
}

Collider::Geometry MeshCollider::geometry() const {
  Geometry g;
  g.kind = Kind::kMesh;
  g.mesh = resolvedMesh();
  return g;
}

void MeshCollider::DescribeFields(FieldVisitor& v) {
  DescribeTriggerField(v);
  Field(v, "mesh", mesh_);
}

}  // namespace cs
