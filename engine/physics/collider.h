#pragma once
// Colliders: the shapes that give scene objects a presence in the physics world.
//
// - A collider joins the world when it is enabled on an active object (OnEnabled) and leaves it
//   when disabled, deactivated or destroyed. It needs a PhysicsWorld in its World; without one
//   it logs one warning (per world) and does nothing.
// - Owner: the collider belongs to the Rigidbody on its object or on the nearest ancestor that
//   has one in the world; solid colliders become that body's shape (several of them a compound
//   shape). This is decided when the collider or the body joins the world: re-parent a collider
//   under another body by disabling and enabling it. Solid colliders on child objects keep
//   their place on the body as it was when the body's shape was built. A collider without a body is
//   static; when its transform moves (a tween, an animated bone, game code) the world moves it
//   kinematically from the transform at each step, and it reports what it touches.
// - Triggers (isTrigger) never push anything; they report trigger enter/stay/exit with every
//   collider they overlap, triggers included. A trigger on a body's subtree rides with the body.
// - Sizes are in the object's local units: the world scale of the transform multiplies them
//   (box per axis; sphere radius by the largest axis; capsule radius by the largest of the two
//   axes across it, height by its own axis). A size that is zero, negative or not finite logs
//   one warning naming the object and uses 0.01 instead.
// - Change sizes, centre and the trigger flag through the setters: they update the world.
//   Pairs that are touching stay touching across a resize; changing isTrigger re-enters them.

#include <cstdint>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace cs {

class PhysicsWorld;
class Rigidbody;
struct Mesh;

class Collider : public Component {
 public:
  static constexpr std::string_view kTypeName = "Collider";
  enum class Kind : uint8_t { kBox, kSphere, kCapsule, kMesh };

  /// What the physics world builds a shape from (local units, before the transform's scale).
  struct Geometry {
    Kind kind = Kind::kBox;
    Vec3 center{0};
    Vec3 size{1};      ///< box: full size per axis
    float radius = 0;  ///< sphere, capsule
    float height = 0;  ///< capsule: end to end, caps included
    int axis = 1;      ///< capsule: 0 = X, 1 = Y, 2 = Z
    const Mesh* mesh = nullptr;
  };

  virtual Geometry geometry() const = 0;

  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  /// Centre of the shape in the object's local space. [Units: local] [Default: 0]
  const Vec3& center() const { return center_; }
  void SetCenter(const Vec3& center);

  /// True while the collider is part of a physics world.
  bool inWorld() const { return slot_ >= 0; }
  /// The body this collider belongs to, or nullptr (static, or not in a world).
  Rigidbody* attachedRigidbody() const;

  void DescribeFields(FieldVisitor& v) override;
  void DescribeState(FieldVisitor& v) override;

  /// Logs `message` the first time it is called for this collider (bad authored data).
  void WarnOnce(std::string_view message);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  /// Subclasses call this after a size changed, to update the world.
  void GeometryChanged();
  /// Leaves the world and joins it again (a change that needs a new Bullet shape).
  void Reregister();
  /// Describes only "isTrigger" (for shapes without a centre).
  void DescribeTriggerField(FieldVisitor& v);

 private:
  friend class PhysicsWorld;
  Vec3 center_{0};
  bool isTrigger_ = false;
  bool warned_ = false;
  PhysicsWorld* physics_ = nullptr;  // the world this collider is registered in
  int32_t slot_ = -1;                // its slot there, -1 when out of the world
};

class BoxCollider final : public Collider {
 public:
  CS_COMPONENT(BoxCollider)
  /// Full size per axis. [Units: local] [Limit: > 0] [Default: 1, 1, 1]
  const Vec3& size() const { return size_; }
  void SetSize(const Vec3& size);

  Geometry geometry() const override;
  void DescribeFields(FieldVisitor& v) override;

 private:
  Vec3 size_{1};
};

class SphereCollider final : public Collider {
 public:
  CS_COMPONENT(SphereCollider)
  /// [Units: local] [Limit: > 0] [Default: 0.5]
  float radius() const { return radius_; }
  void SetRadius(float radius);

  Geometry geometry() const override;
  void DescribeFields(FieldVisitor& v) override;

 private:
  float radius_ = 0.5f;
};

/// The axis a capsule's length runs along, in the object's local space.
enum class CapsuleDirection : int32_t { kX = 0, kY = 1, kZ = 2 };

template <>
struct EnumTraits<CapsuleDirection> {
  static constexpr EnumEntry kEntries[] = {{"X", 0}, {"Y", 1}, {"Z", 2}};
};

class CapsuleCollider final : public Collider {
 public:
  CS_COMPONENT(CapsuleCollider)
  /// [Units: local] [Limit: > 0] [Default: 0.5]
  float radius() const { return radius_; }
  void SetRadius(float radius);
  /// End to end, caps included; below 2 × radius the capsule is a sphere.
  /// [Units: local] [Limit: >= 0] [Default: 2]
  float height() const { return height_; }
  void SetHeight(float height);
  /// [Default: Y]
  CapsuleDirection direction() const { return direction_; }
  void SetDirection(CapsuleDirection direction);

  Geometry geometry() const override;
  void DescribeFields(FieldVisitor& v) override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  CapsuleDirection direction_ = CapsuleDirection::kY;
};

}  // namespace cs
