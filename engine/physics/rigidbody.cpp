/*
 * Lets a component steer one Bullet body through settings, velocities, forces and sleep state.
 * Settings live in the component's own fields, and a change asks the physics world to refresh the
 * body from them. Velocities are read from and written to Bullet directly while a body exists, and
 * fall back to stored values otherwise. Enabling the component adds the body and disabling removes
 * it; forces and torques applied without a body are dropped, not queued.
 */
#include "engine/physics/rigidbody.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_internal.h"

namespace cs {

using physics::PhysicsObject;
using physics::ToBt;
using physics::ToVec;

namespace {

// The Bullet body of a Rigidbody in the world, or nullptr.
PhysicsObject* ObjectOf(PhysicsWorld* physics, int32_t slot) {
  // A negative slot means the component has no entry in the world's body list.
  if (!physics || slot < 0) return nullptr;
  return physics->impl().bodies[static_cast<size_t>(slot)].object.get();
}

}  // namespace

// Packs the six flags into bits: position X, Y, Z in bits 0 to 2, rotation X, Y, Z in bits 3 to 5.
// Position Y and rotation X frozen give 2 + 8 = 10. SetConstraints unpacks the same layout, so
// both must change together.
Freeze Rigidbody::constraints() const {
  uint8_t bits = 0;
  for (int i = 0; i < 3; ++i) {
    if (freezePosition_[i]) bits |= static_cast<uint8_t>(1u << i);
    if (freezeRotation_[i]) bits |= static_cast<uint8_t>(1u << (i + 3));
  }
  return static_cast<Freeze>(bits);
}

void Rigidbody::SetConstraints(Freeze constraints) {
  const uint8_t bits = static_cast<uint8_t>(constraints);
  for (int i = 0; i < 3; ++i) {
    freezePosition_[i] = (bits >> i) & 1u;
    freezeRotation_[i] = (bits >> (i + 3)) & 1u;
  }
  Changed();
}

void Rigidbody::SetMass(float mass) {
  mass_ = mass;
  Changed();
}

void Rigidbody::SetDrag(float drag) {
  drag_ = drag;
  Changed();
}

void Rigidbody::SetAngularDrag(float angularDrag) {
  angularDrag_ = angularDrag;
  Changed();
}

void Rigidbody::SetUseGravity(bool useGravity) {
  if (useGravity == useGravity_) return;
  useGravity_ = useGravity;
  Changed();
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  Changed();
}

void Rigidbody::Changed() {
  // Without a body the new value simply stays in its field.
  if (physics_ && slot_ >= 0) physics_->RefreshBody(*this);
}

namespace {

// Component-wise product. Bullet applies a body's factors to forces and impulses but not to
// velocities set directly, so without this a frozen axis would pick up speed.
btVector3 Masked(const btVector3& v, const btVector3& factor) {
  return v * factor;
}

}  // namespace

Vec3 Rigidbody::velocity() const {
  const PhysicsObject* o = ObjectOf(physics_, slot_);
  return o ? ToVec(o->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(const Vec3& velocity) {
  PhysicsObject* o = ObjectOf(physics_, slot_);
  if (!o) {
    velocity_ = velocity;
    return;
  }
  if (isKinematic_) return;  // a kinematic body's velocity comes from its transform
  o->setLinearVelocity(Masked(ToBt(velocity), o->getLinearFactor()));
  // Setting a velocity does not wake a sleeping body in Bullet, so it has to be activated
  // explicitly.
  o->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
  const PhysicsObject* o = ObjectOf(physics_, slot_);
  return o ? ToVec(o->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& velocity) {
  PhysicsObject* o = ObjectOf(physics_, slot_);
  if (!o) {
    angularVelocity_ = velocity;
    return;
  }
  if (isKinematic_) return;
  o->setAngularVelocity(Masked(ToBt(velocity), o->getAngularFactor()));
  o->activate(true);
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  PhysicsObject* o = ObjectOf(physics_, slot_);
  if (!o || isKinematic_) return;
  const btVector3 f = ToBt(force);
  // Bullet keeps the inverse mass, where 0 means immovable; mapping that to 0 avoids a division by
  // zero.
  const btScalar mass = o->getInvMass() > 0 ? btScalar(1) / o->getInvMass() : btScalar(0);
  switch (mode) {
    case ForceMode::kForce:
      o->applyCentralForce(f);
      break;
    case ForceMode::kAcceleration:
      // Scaling by the mass cancels Bullet's later division by it: 3 m/s² on a 4 kg body becomes a
      // force of 12 N.
      o->applyCentralForce(f * mass);
      break;
    case ForceMode::kImpulse:
      o->applyCentralImpulse(f);
      break;
    case ForceMode::kVelocityChange:
      o->setLinearVelocity(o->getLinearVelocity() + Masked(f, o->getLinearFactor()));
      break;
  }
  o->activate(true);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  PhysicsObject* o = ObjectOf(physics_, slot_);
  if (!o || isKinematic_) return;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::kForce:
      o->applyTorque(t);
      break;
    case ForceMode::kImpulse:
      o->applyTorqueImpulse(t);
      break;
    // Mass-independent modes change the angular velocity directly: the inertia cancels out.
    case ForceMode::kAcceleration:
      // Each call adds one sub-step's worth: 12 rad/s² gives 12 / 120 = 0.1 rad/s.
      o->setAngularVelocity(o->getAngularVelocity() +
                            Masked(t * PhysicsWorld::kFixedStep, o->getAngularFactor()));
      break;
    case ForceMode::kVelocityChange:
      o->setAngularVelocity(o->getAngularVelocity() + Masked(t, o->getAngularFactor()));
      break;
  }
  o->activate(true);
}

// The push fades linearly from full at the centre to zero at the radius; a radius of 0 or less
// means no limit and no fading. Range uses the real position, direction the lowered one. With
// force 100 at the origin, radius 10, modifier 4 and a body at (3, 0, 0), the falloff is 0.7, the
// direction (0.6, 0.8, 0) and the push (42, 56, 0).
void Rigidbody::AddExplosionForce(float force, const Vec3& position, float radius,
                                  float upwardsModifier, ForceMode mode) {
  PhysicsObject* o = ObjectOf(physics_, slot_);
  if (!o || isKinematic_) return;
  const btVector3 centre = o->getCenterOfMassPosition();
  const btScalar distance = (centre - ToBt(position)).length();
  if (radius > 0 && distance > radius) return;
  // Lowering the apparent centre tilts every push upwards, which lifts bodies off the ground.
  const btVector3 apparent = ToBt(position) - btVector3(0, upwardsModifier, 0);
  btVector3 direction = centre - apparent;
  // A body right at the apparent centre has no direction to normalize, so it is pushed straight
  // up.
  direction = direction.length2() > btScalar(1e-12) ? direction.normalized() : btVector3(0, 1, 0);
  const btScalar falloff = radius > 0 ? btScalar(1) - distance / radius : btScalar(1);
  AddForce(ToVec(direction * (force * falloff)), mode);
}

bool Rigidbody::isSleeping() const {
  const PhysicsObject* o = ObjectOf(physics_, slot_);
  // A kinematic body never counts as sleeping, whatever Bullet's state says.
  return o && !isKinematic_ && o->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
  if (PhysicsObject* o = ObjectOf(physics_, slot_); o && !isKinematic_) o->activate(true);
}

void Rigidbody::OnEnabled() {
  physics_ = FindPhysicsWorld(*this);
  if (physics_) physics_->AddBody(*this);
}

void Rigidbody::OnDisabled() {
  if (physics_ && slot_ >= 0) physics_->RemoveBody(*this);
}

// One flag covers all messages, so after the first warning a different one from this component is
// dropped too.
void Rigidbody::WarnOnce(std::string_view message) {
  if (warned_) return;
  warned_ = true;
  log::Warn(message);
}

void Rigidbody::DescribeFields(FieldVisitor& v) {
  Field(v, "mass", mass_);
  Field(v, "drag", drag_);
  Field(v, "angularDrag", angularDrag_);
  Field(v, "useGravity", useGravity_);
  Field(v, "isKinematic", isKinematic_);
  Field(v, "freezePositionX", freezePosition_[0]);
  Field(v, "freezePositionY", freezePosition_[1]);
  Field(v, "freezePositionZ", freezePosition_[2]);
  Field(v, "freezeRotationX", freezeRotation_[0]);
  Field(v, "freezeRotationY", freezeRotation_[1]);
  Field(v, "freezeRotationZ", freezeRotation_[2]);
}

void Rigidbody::DescribeState(FieldVisitor& v) {
  // These locals are copies, so a visitor that writes to them leaves the body unchanged.
  Vec3 linear = velocity();
  Vec3 angular = angularVelocity();
  bool gravity = useGravity_;
  bool kinematic = isKinematic_;
  bool sleeping = isSleeping();
  std::vector<Bool> position(freezePosition_, freezePosition_ + 3);
  std::vector<Bool> rotation(freezeRotation_, freezeRotation_ + 3);
  Field(v, "velocity", linear);
  Field(v, "angularVelocity", angular);
  Field(v, "useGravity", gravity);
  Field(v, "isKinematic", kinematic);
  Field(v, "sleeping", sleeping);
  Field(v, "frozenPosition", position);
  Field(v, "frozenRotation", rotation);
}

}  // namespace cs
