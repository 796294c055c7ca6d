#pragma once
// A collider made of a mesh's triangles: floors, ramps, level geometry.
//
// - The mesh is the one named by `mesh`, or, when that is empty, the MeshRenderer's mesh on the
//   same object. A name that is unknown, or no mesh at all, logs one warning and the collider
//   stays out of the world.
// - Static only: a mesh is a surface, not a volume, so it cannot be a body's shape. On a
//   Rigidbody's subtree it rides with the body like a trigger does, without being pushed (on a
//   simulated body one warning says so). It may move with its transform and may be a trigger.
// - The triangle data is copied when the collider joins the world; a mesh registered later
//   under the same name is picked up when the collider is enabled again.

#include "engine/core/field.h"
#include "engine/physics/collider.h"

namespace cs {

class MeshCollider final : public Collider {
 public:
  CS_COMPONENT(MeshCollider)
  /// A mesh library name; "" takes the MeshRenderer's mesh on this object.
  const Asset<AssetKind::kMesh>& mesh() const { return mesh_; }
  void SetMesh(std::string_view name);

  /// The mesh the collider uses now, or nullptr.
  const Mesh* resolvedMesh() const;

  Geometry geometry() const override;
  void DescribeFields(FieldVisitor& v) override;

 private:
  Asset<AssetKind::kMesh> mesh_;
};

}  // namespace cs
