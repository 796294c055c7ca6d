// Bullet shapes for colliders: building, sizing for the transform's scale, and the fallbacks for
// bad authored sizes.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_internal.h"
#include "engine/render/mesh.h"

namespace cs {

using physics::BoxShape;
using physics::CapsuleShape;
using physics::ColliderSlot;
using physics::MeshData;
using physics::ToBt;

namespace {

/// What a bad authored size is replaced with. [Units: local]
constexpr float kFallbackSize = 0.01f;
/// Smallest world extent of a shape: a transform scaled to 0 (a vanish tween) still gives Bullet
/// a valid shape. [Units: m]
constexpr float kMinExtent = 1e-4f;
/// Box rounding: Bullet keeps boxes exact inside this margin, so a small one keeps corners sharp
/// for triggers and queries. [Units: m]
constexpr float kBoxMargin = 0.01f;

// NaN, infinity, zero and negative values all fail.
bool Valid(float v) {
  return std::isfinite(v) && v > 0;
}

float MaxOf(const Vec3& v) {
  return std::max({v.x, v.y, v.z});
}

}  // namespace

namespace physics {

void BoxShape::Resize(const btVector3& halfExtents) {
  const btScalar margin =
      std::min(btScalar(kBoxMargin), halfExtents.minAxis() < 0
                                         ? btScalar(0)
                                         : halfExtents[halfExtents.minAxis()] * btScalar(0.25));
  m_collisionMargin = margin;
  // Bullet adds the margin back around these extents, so the outer box keeps the size asked for.
  // The margin is at most a quarter of the thinnest half extent, which keeps the core positive:
  // half extents (0.02,1,1) give margin 0.005 and core (0.015,0.995,0.995).
  m_implicitShapeDimensions = halfExtents - btVector3(margin, margin, margin);
}

CapsuleShape::CapsuleShape(int upAxis) {
  m_shapeType = CAPSULE_SHAPE_PROXYTYPE;
  m_upAxis = upAxis;
  // The axis must be set first, because Resize writes to that component. The size here is only a
  // start; BuildShape calls ResizeShape straight after.
  Resize(0.5f, 0.5f);
}

void CapsuleShape::Resize(btScalar radius, btScalar halfCylinder) {
  m_implicitShapeDimensions.setValue(radius, radius, radius);
  // The up axis holds half the cylinder without the caps. Radius 0.5 and half cylinder 1 along y
  // store (0.5,1,0.5), a capsule 3 tall in all.
  m_implicitShapeDimensions[m_upAxis] = halfCylinder;
  m_collisionMargin = radius;  // a capsule is all margin: its radius
}

}  // namespace physics

namespace {

// The box's size with bad components replaced (one warning per collider).
Vec3 CheckedBoxSize(Collider& c, const Vec3& size) {
  Vec3 out = size;
  bool bad = false;
  // Only the bad axes are replaced: (1,-2,3) becomes (1,0.01,3). The warning still prints the size
  // as authored.
  for (int i = 0; i < 3; ++i)
    if (!Valid(size[i])) out[i] = kFallbackSize, bad = true;
  if (bad)
    c.WarnOnce(fmt::format(
        "PHYSICS: [{}] BoxCollider size ({}, {}, {}) must be above 0 on every axis; using {} "
        "there",
        c.object().Path(), size.x, size.y, size.z, kFallbackSize));
  return out;
}

float CheckedRadius(Collider& c, std::string_view type, float radius) {
  if (Valid(radius)) return radius;
  c.WarnOnce(fmt::format("PHYSICS: [{}] {} radius {} must be above 0; using {}", c.object().Path(),
                         type, radius, kFallbackSize));
  return kFallbackSize;
}

float CheckedHeight(Collider& c, float height) {
  // Unlike a radius, a height of 0 is valid: ResizeShape then leaves no cylinder and the capsule
  // is a sphere.
  if (std::isfinite(height) && height >= 0) return height;
  c.WarnOnce(fmt::format("PHYSICS: [{}] CapsuleCollider height {} must be 0 or more; using 0",
                         c.object().Path(), height));
  return 0;
}

// Copies the mesh's triangles; false (with one warning) when there is nothing usable.
bool BuildMeshData(Collider& c, const Mesh* mesh, MeshData& data) {
  if (!mesh || mesh->triangleCount() == 0) {
    c.WarnOnce(
        fmt::format("PHYSICS: [{}] MeshCollider has no mesh with triangles (set 'mesh' or add a "
                    "MeshRenderer); it stays out of the physics world",
                    c.object().Path()));
    return false;
  }
  // Bullet does not check indices itself, so one past the end would make it read outside the
  // vertex array.
  for (uint32_t i : mesh->indices) {
    if (i < mesh->positions.size()) continue;
    c.WarnOnce(
        fmt::format("PHYSICS: [{}] mesh '{}' has an index past its {} vertices; the "
                    "MeshCollider stays out of the physics world",
                    c.object().Path(), mesh->name, mesh->positions.size()));
    return false;
  }
  data.vertices.reserve(mesh->positions.size() * 3);
  for (const Vec3& p : mesh->positions)
    data.vertices.insert(data.vertices.end(), {p.x, p.y, p.z});
  data.indices.assign(mesh->indices.begin(), mesh->indices.begin() + mesh->triangleCount() * 3);
  // Bullet keeps pointers to both arrays and does not copy them. They must be complete before this
  // line, must not grow afterwards, and must live as long as the shape.
  data.array = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(mesh->triangleCount()), data.indices.data(), 3 * sizeof(int),
      static_cast<int>(mesh->positions.size()), data.vertices.data(), 3 * sizeof(btScalar));
  data.bvh = std::make_unique<btBvhTriangleMeshShape>(data.array.get(), true, true);
  return true;
}

}  // namespace

// Creates a shape of the right kind and leaves its real size to ResizeShape, so sizing lives in
// one place. Only the mesh case can fail; AttachCollider passes that on and its callers free the
// slot.
bool PhysicsWorld::Impl::BuildShape(ColliderSlot& s, const Vec3& scale) {
  Collider& c = *s.collider;
  const Collider::Geometry g = c.geometry();
  switch (g.kind) {
    case Collider::Kind::kBox:
      s.shape = std::make_unique<BoxShape>();
      break;
    case Collider::Kind::kSphere:
      s.shape = std::make_unique<btSphereShape>(0.5f);
      break;
    case Collider::Kind::kCapsule:
      s.shape = std::make_unique<CapsuleShape>(g.axis);
      break;
    case Collider::Kind::kMesh: {
      auto data = std::make_unique<MeshData>();
      if (!BuildMeshData(c, g.mesh, *data)) return false;
      s.shape = std::make_unique<btScaledBvhTriangleMeshShape>(data->bvh.get(), btVector3(1, 1, 1));
      // The scaled shape points into this data, so the slot has to own it for as long as the shape
      // exists. Moving the pointer leaves the data at its address.
      s.mesh = std::move(data);
      break;
    }
  }
  ResizeShape(s, scale);
  return true;
}

// Reads the geometry afresh and changes the shape in place, so it serves both an edited collider
// and a new scale, and objects that point at the shape stay valid.
void PhysicsWorld::Impl::ResizeShape(ColliderSlot& s, const Vec3& worldScale) {
  Collider& c = *s.collider;
  const Collider::Geometry g = c.geometry();
  const Vec3 scale = glm::abs(worldScale);
  // Kept without the minimum extent applied, because ScaleChanged compares later readings with it.
  // A clamped value would make a transform at scale 0 look changed.
  s.scale = worldScale;
  switch (g.kind) {
    case Collider::Kind::kBox: {
      // Bad sizes are replaced before scaling and the minimum applies after it. Size (2,1,0) at
      // scale (1,3,1) gives half extents (1,1.5,0.005).
      const Vec3 half = glm::max(CheckedBoxSize(c, g.size) * 0.5f * scale, Vec3(kMinExtent));
      static_cast<BoxShape&>(*s.shape).Resize(ToBt(half));
      s.sweepAbove = std::min({half.x, half.y, half.z});
      break;
    }
    case Collider::Kind::kSphere: {
      // A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale (1,2,3) becomes
      // 1.5.
      const float r =
          std::max(CheckedRadius(c, "SphereCollider", g.radius) * MaxOf(scale), kMinExtent);
      static_cast<btSphereShape&>(*s.shape).setUnscaledRadius(r);
      s.sweepAbove = r;
      break;
    }
    case Collider::Kind::kCapsule: {
      const int a = g.axis;
      // The two axes across the capsule; with a = 1 these are z and x. The larger one scales the
      // radius, and only the scale along the axis affects the height.
      const float across = std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]);
      const float r = std::max(CheckedRadius(c, "CapsuleCollider", g.radius) * across, kMinExtent);
      const float length = CheckedHeight(c, g.height) * scale[a];
      // The authored height includes both caps. Height 2 with radius 0.5 leaves a half cylinder of
      // 0.5, while height 0.6 would give -0.2 and is held at 0.
      static_cast<CapsuleShape&>(*s.shape).Resize(r, std::max(0.0f, length * 0.5f - r));
      s.sweepAbove = r;
      break;
    }
    case Collider::Kind::kMesh:
      // Bullet divides by this scaling when it looks up triangles, so no axis may reach 0.
      s.shape->setLocalScaling(ToBt(glm::max(scale, Vec3(kMinExtent))));
      // Meshes are surfaces of level geometry; they are never swept.
      s.sweepAbove = std::numeric_limits<float>::infinity();
      break;
  }
  // Resting static objects get no new box during a step, so a resized one must be updated here.
  // While AttachCollider is building there is no object yet, and a body's child has none of its
  // own: RebuildBodyShape re-inserts the body instead.
  if (s.object && s.object->getBroadphaseHandle()) dynamics->updateSingleAabb(s.object.get());
}

}  // namespace cs
