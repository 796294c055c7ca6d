#pragma once
// Rigid bodies: objects that the physics world moves (dynamic) or that move it (kinematic).
//
// - The body's shape is made of the solid colliders on its object and its descendants (down to
//   the next Rigidbody). One collider is used as it is, and the body turns about its centre;
//   several make a compound shape that turns about the object's origin.
// - Dynamic bodies are simulated and write their pose back to the transform after the physics
//   step; setting the transform of a dynamic body teleports it (its velocity stays).
//   Kinematic bodies follow their transform, push dynamic bodies and are never pushed.
// - The body joins the world when enabled (OnEnabled) and leaves it when disabled or destroyed;
//   its colliders then become static. Without a PhysicsWorld it logs one warning (per world)
//   and does nothing. Values set while out of the world apply when it joins.
// - Units: metres, seconds, kilograms; angular velocity in radians per second (world axes).
// - Forces: kForce and kAcceleration act during the next fixed sub-step only (PhysicsWorld::
//   kFixedStep), kImpulse and kVelocityChange change the velocity at once. A kinematic body
//   ignores forces. Frozen axes (constraints) are world axes; a force along one has no effect.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace cs {

class PhysicsWorld;

enum class ForceMode : int32_t {
  kForce,          ///< N, over one sub-step, divided by the mass
  kImpulse,        ///< N·s, at once, divided by the mass
  kAcceleration,   ///< m/s², over one sub-step, whatever the mass
  kVelocityChange  ///< m/s, at once, whatever the mass
};

/// Axes a body may not move along or turn about (world axes), combinable with |.
enum class Freeze : uint8_t {
  kNone = 0,
  kPositionX = 1 << 0,
  kPositionY = 1 << 1,
  kPositionZ = 1 << 2,
  kRotationX = 1 << 3,
  kRotationY = 1 << 4,
  kRotationZ = 1 << 5,
  kPosition = kPositionX | kPositionY | kPositionZ,
  kRotation = kRotationX | kRotationY | kRotationZ,
  kAll = kPosition | kRotation,
};
constexpr Freeze operator|(Freeze a, Freeze b) {
  return static_cast<Freeze>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool HasAny(Freeze set, Freeze bits) {
  return (static_cast<uint8_t>(set) & static_cast<uint8_t>(bits)) != 0;
}

class Rigidbody final : public Component {
 public:
  CS_COMPONENT(Rigidbody)

  /// [Units: kg] [Limit: > 0] [Default: 1]
  float mass() const { return mass_; }
  void SetMass(float mass);
  /// Linear damping: the velocity shrinks by 1/(1 + drag·dt) each step. [Limit: >= 0] [Default: 0]
  float drag() const { return drag_; }
  void SetDrag(float drag);
  /// The same for the angular velocity. [Limit: >= 0] [Default: 0.05]
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float angularDrag);
  /// [Default: true]
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool useGravity);
  /// [Default: false]
  bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool kinematic);
  /// [Default: kNone]. Freezing an axis also stops the motion along it.
  Freeze constraints() const;
  void SetConstraints(Freeze constraints);

  /// [Units: m/s]
  Vec3 velocity() const;
  void SetVelocity(const Vec3& velocity);
  /// [Units: rad/s, world axes]
  Vec3 angularVelocity() const;
  void SetAngularVelocity(const Vec3& velocity);

  void AddForce(const Vec3& force, ForceMode mode = ForceMode::kForce);
  /// Torque about the body's centre, world axes (N·m for kForce).
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::kForce);
  /// A push away from `position`: `force` at the centre, falling off linearly to 0 at `radius`
  /// (radius 0: no fall-off), nothing beyond it. The direction runs from `position` lowered by
  /// `upwardsModifier` to the body's centre, so a positive modifier lifts what it pushes.
  void AddExplosionForce(float force, const Vec3& position, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::kForce);

  /// Bodies at rest fall asleep and are skipped until something touches or pushes them.
  bool isSleeping() const;
  void WakeUp();
  /// True while the body is part of a physics world.
  bool inWorld() const { return slot_ >= 0; }

  void DescribeFields(FieldVisitor& v) override;
  void DescribeState(FieldVisitor& v) override;

  /// Logs `message` the first time it is called for this body (bad authored data).
  void WarnOnce(std::string_view message);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class PhysicsWorld;
  void Changed();

  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  bool freezePosition_[3] = {false, false, false};
  bool freezeRotation_[3] = {false, false, false};
  Vec3 velocity_{0};         // used while out of the world
  Vec3 angularVelocity_{0};  // used while out of the world
  bool warned_ = false;
  PhysicsWorld* physics_ = nullptr;
  int32_t slot_ = -1;
};

}  // namespace cs
