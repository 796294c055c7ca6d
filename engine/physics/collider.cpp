/*
 * Holds the authored shape data of colliders and passes changes on to the physics world. Enabling
 * looks the world up and asks it to add the collider; from then on a slot of 0 or more means it is
 * in. Setters ignore an equal value, store a new one and then either refresh the existing slot or,
 * when the Bullet shape itself must be replaced, leave and join again. Each shape describes itself
 * through geometry(), which is also what the reported world size is computed from.
 */
#include "engine/physics/collider.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh.h"

namespace cs {

// ---- Collider ----------------------------------------------------------------------------------

void Collider::SetTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  GeometryChanged();
}

void Collider::SetCenter(const Vec3& center) {
  if (center == center_) return;
  center_ = center;
  GeometryChanged();
}

void Collider::Reregister() {
  // physics_ stays set after disabling, so without the second test a setter would put a disabled
  // collider back into the world.
  if (!physics_ || !isActiveAndEnabled()) return;
  // Also when it could not join before (a mesh collider without a mesh).
  if (slot_ >= 0) physics_->RemoveCollider(*this);
  physics_->AddCollider(*this);
}

void Collider::GeometryChanged() {
  // Out of the world there is nothing to update; the setter has already stored the value.
  if (physics_ && slot_ >= 0) physics_->RefreshCollider(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (!physics_ || slot_ < 0) return nullptr;
  const PhysicsWorld::Impl& impl = physics_->impl();
  // Looked up through the slot on each call, so no body pointer is kept here that could go stale.
  const int32_t body = impl.colliders[static_cast<size_t>(slot_)].body;
  return body >= 0 ? impl.bodies[static_cast<size_t>(body)].rigidbody : nullptr;
}

void Collider::OnEnabled() {
  physics_ = FindPhysicsWorld(*this);
  if (physics_) physics_->AddCollider(*this);
}

void Collider::OnDisabled() {
  if (physics_ && slot_ >= 0) physics_->RemoveCollider(*this);
}

void Collider::WarnOnce(std::string_view message) {
  // One flag covers all messages: after the first, a different one is dropped too.
  if (warned_) return;
  warned_ = true;
  log::Warn(message);
}

void Collider::DescribeTriggerField(FieldVisitor& v) {
  Field(v, "isTrigger", isTrigger_);
}

void Collider::DescribeFields(FieldVisitor& v) {
  Field(v, "isTrigger", isTrigger_);
  Field(v, "center", center_);
}

namespace {

float MaxOf(const Vec3& v) {
  return std::max({v.x, v.y, v.z});
}

// The extent of the shape along the object's own axes, in world units.
Vec3 WorldSize(const Collider::Geometry& g, const Vec3& scale) {
  // A mirrored object has negative scale, but its size must stay positive.
  const Vec3 s = glm::abs(scale);
  switch (g.kind) {
    case Collider::Kind::kBox:
      return g.size * s;
    case Collider::Kind::kSphere:
      return Vec3(2 * g.radius * MaxOf(s));
    case Collider::Kind::kCapsule: {
      const int a = g.axis;
      // The modulo picks the two other axes: for Y (1) they are Z (2) and X (0). With radius 0.5,
      // height 2 and scale (1, 2, 3), across is 3 and the size is (3, 4, 3).
      const float across = 2 * g.radius * std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
      Vec3 size(across);
      // The caps alone take up `across`, so a shorter height gives a sphere.
      size[a] = std::max(g.height * s[a], across);
      return size;
    }
    case Collider::Kind::kMesh:
      return g.mesh ? g.mesh->bounds.size() * s : Vec3(0);
  }
  return Vec3(0);
}

}  // namespace

void Collider::DescribeState(FieldVisitor& v) {
  bool trigger = isTrigger_;
  bool in = inWorld();
  // Computed from the fields and the current scale, not read from the Bullet shape, so it is also
  // reported out of the world.
  Vec3 size = WorldSize(geometry(), transform().lossyScale());
  Field(v, "isTrigger", trigger);
  Field(v, "inWorld", in);
  Field(v, "size", size);
}

// ---- Shapes
// --------------------------------------------------------------------------------------

void BoxCollider::SetSize(const Vec3& size) {
  if (size == size_) return;
  size_ = size;
  GeometryChanged();
}

Collider::Geometry BoxCollider::geometry() const {
  Geometry g;
  g.kind = Kind::kBox;
  g.center = center();
  g.size = size_;
  return g;
}

void BoxCollider::DescribeFields(FieldVisitor& v) {
  Collider::DescribeFields(v);
  Field(v, "size", size_);
}

void SphereCollider::SetRadius(float radius) {
  if (radius == radius_) return;
  radius_ = radius;
  GeometryChanged();
}

Collider::Geometry SphereCollider::geometry() const {
  Geometry g;
  g.kind = Kind::kSphere;
  g.center = center();
  g.radius = radius_;
  return g;
}

void SphereCollider::DescribeFields(FieldVisitor& v) {
  Collider::DescribeFields(v);
  Field(v, "radius", radius_);
}

void CapsuleCollider::SetRadius(float radius) {
  if (radius == radius_) return;
  radius_ = radius;
  GeometryChanged();
}

void CapsuleCollider::SetHeight(float height) {
  if (height == height_) return;
  height_ = height;
  GeometryChanged();
}

void CapsuleCollider::SetDirection(CapsuleDirection direction) {
  if (direction == direction_) return;
  direction_ = direction;
  Reregister();  // the axis is baked into the Bullet shape
}

Collider::Geometry CapsuleCollider::geometry() const {
  Geometry g;
  g.kind = Kind::kCapsule;
  g.center = center();
  g.radius = radius_;
  g.height = height_;
  // The axis indexes a vector in WorldSize, so a direction outside the enum must not get through:
  // 7 becomes 2.
  g.axis = std::clamp(static_cast<int>(direction_), 0, 2);
  return g;
}

void CapsuleCollider::DescribeFields(FieldVisitor& v) {
  Collider::DescribeFields(v);
  Field(v, "radius", radius_);
  Field(v, "height", height_);
  Field(v, "direction", direction_);
}

}  // namespace cs
