// The physics world: set-up, registration of colliders and bodies, and the frame's steps.
//
// Sections: PhysicsWorld · Impl set-up · colliders · bodies · stepping.
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/bullet_memory.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"

namespace cs {

using physics::BodySlot;
using physics::ColliderSlot;
using physics::PhysicsObject;
using physics::PlacementOf;
using physics::ToBt;
using physics::ToQuat;
using physics::ToVec;

namespace {

constexpr uint32_t kBodyGroupBit = 0x80000000u;
uint32_t BodyGroup(int32_t body) {
  return kBodyGroupBit | static_cast<uint32_t>(body);
}
bool IsBodyGroup(uint32_t group) {
  return (group & kBodyGroupBit) != 0;
}

// Per-step damping Bullet applies as (1 - d)^dt, chosen so that the velocity shrinks by
// 1/(1 + drag·dt) per fixed step.
btScalar DampingFor(float drag) {
  if (drag <= 0) return 0;
  const double h = PhysicsWorld::kFixedStep;
  return static_cast<btScalar>(1.0 - std::pow(1.0 + drag * h, -1.0 / h));
}

// Scale read off a rotating matrix wobbles in the last bits; only a real change resizes shapes.
bool ScaleChanged(const Vec3& a, const Vec3& b) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > 1e-5f * std::max(std::abs(b[i]), 1.0f)) return true;
  return false;
}

btTransform Lerp(const btTransform& from, const btTransform& to, btScalar t) {
  btTransform out;
  out.setOrigin(from.getOrigin().lerp(to.getOrigin(), t));
  // Most movers only slide (discs, hit zones carried along): skip the quaternion round trip.
  if (from.getBasis() == to.getBasis())
    out.setBasis(to.getBasis());
  else
    out.setRotation(from.getRotation().slerp(to.getRotation(), t));
  return out;
}

// Bullet's pair table only grows (and rehashes) as pairs are added, doubling at each new peak:
// stand-in pairs fill it up to `capacity` and are taken out again, leaving the room behind.
// Their ids are negative, so no real pair (ids count up from 1) is ever one of them.
void GrowPairTable(btOverlappingPairCache& cache, btDispatcher& dispatcher, int capacity) {
  btBroadphasePairArray& array = cache.getOverlappingPairArray();
  if (array.capacity() >= capacity) return;
  const int needed = capacity / 2 + 1 - array.size();
  int n = 2;
  while (n * (n - 1) / 2 < needed)
    ++n;
  std::vector<btBroadphaseProxy> standIns(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    btBroadphaseProxy& p = standIns[static_cast<size_t>(i)];
    p.m_uniqueId = -1 - i;
    p.m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
    p.m_collisionFilterMask = btBroadphaseProxy::AllFilter;
  }
  std::vector<std::pair<int, int>> added;
  for (int i = 0; i < n && array.capacity() < capacity; ++i)
    for (int j = i + 1; j < n && array.capacity() < capacity; ++j) {
      cache.addOverlappingPair(&standIns[static_cast<size_t>(i)],
                               &standIns[static_cast<size_t>(j)]);
      added.emplace_back(i, j);
    }
  // Newest first: each one taken out is the last pair, so no real pair changes its place.
  for (auto it = added.rbegin(); it != added.rend(); ++it)
    cache.removeOverlappingPair(&standIns[static_cast<size_t>(it->first)],
                                &standIns[static_cast<size_t>(it->second)], &dispatcher);
}

int NextPowerOfTwo(int n) {
  int p = 1;
  while (p < n)
    p *= 2;
  return p;
}

}  // namespace

namespace physics {

Placement PlacementOf(const Transform& transform, const Vec3& center) {
  const Mat4& m = transform.localToWorld();
  const Vec3 x(m[0]), y(m[1]), z(m[2]);
  Placement p;
  p.scale = {glm::length(x), glm::length(y), glm::length(z)};
  // The rotation is the matrix's own 3×3 with the scale divided out: the lengths are needed for
  // the scale anyway, and it spares a second walk up the hierarchy for the world rotation (a
  // hit zone deep in a skeleton has all of its bones dirty every animated frame).
  const float kTiny = 1e-6f;
  bool rigid = p.scale.x > kTiny && p.scale.y > kTiny && p.scale.z > kTiny;
  Vec3 ax, ay, az;
  if (rigid) {
    ax = x / p.scale.x;
    ay = y / p.scale.y;
    az = z / p.scale.z;
    // Only a rotation times a positive scale is that simple. A scale tween at 0 (no axes), a
    // mirroring scale (a rotation would be a reflection) or an ancestor's uneven scale under a
    // turn (sheared axes) take the world rotation instead, which ignores the scale.
    constexpr float kSkew = 1e-4f;
    rigid = std::abs(glm::dot(ax, ay)) < kSkew && std::abs(glm::dot(ax, az)) < kSkew &&
            std::abs(glm::dot(ay, az)) < kSkew && glm::dot(glm::cross(ax, ay), az) > 0;
  }
  if (rigid)
    p.pose.setBasis(btMatrix3x3(ax.x, ay.x, az.x, ax.y, ay.y, az.y, ax.z, ay.z, az.z));
  else
    p.pose.setRotation(ToBt(transform.rotation()));
  p.pose.setOrigin(ToBt(Vec3(m * Vec4(center, 1))));
  return p;
}

Solver::Solver() {
  // Room for about 500 contact points on 256 bodies; about half a megabyte.
  m_tmpSolverBodyPool.reserve(256);
  m_tmpSolverContactConstraintPool.reserve(1024);
  m_tmpSolverContactFrictionConstraintPool.reserve(2048);
  m_tmpSolverContactRollingFrictionConstraintPool.reserve(64);
  m_tmpSolverNonContactConstraintPool.reserve(64);
  m_orderTmpConstraintPool.reserve(2048);
  m_orderFrictionConstraintPool.reserve(2048);
  m_orderNonContactConstraintPool.reserve(64);
  m_tmpConstraintSizesPool.reserve(64);
}

bool Evaluated(const PhysicsObject& a, const PhysicsObject& b) {
  // A pair of things that do not move keeps the contact state it had: Bullet keeps its last
  // manifold, so touching pairs stay touching. A newly added body, or a collider riding on one,
  // gets one look at what it was put into (a body created inside a trigger enters it).
  auto live = [](const PhysicsObject& o, const PhysicsObject& other) {
    return o.moving || o.awake || (o.fresh && (IsBodyGroup(o.group) || IsBodyGroup(other.group)));
  };
  return live(a, b) || live(b, a);
}

bool Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  const auto& pa = *static_cast<const PhysicsObject*>(a);
  const auto& pb = *static_cast<const PhysicsObject*>(b);
  if (pa.group == pb.group || !Evaluated(pa, pb)) return false;
  return a->checkCollideWith(b) && b->checkCollideWith(a);
}

}  // namespace physics

// ---- PhysicsWorld
// ---------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
  impl_->owner = this;
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::OnPhase(World& world, FramePhase phase) {
  if (phase != FramePhase::kPhysics || impl_->shutDown) return;
  impl_->world = &world;
  impl_->Frame();
}

void PhysicsWorld::OnShutdown(World&) {
  impl_->Clear();
  impl_->shutDown = true;
}

Vec3 PhysicsWorld::gravity() const {
  return ToVec(impl_->gravity);
}

void PhysicsWorld::SetGravity(const Vec3& gravity) {
  impl_->gravity = ToBt(gravity);
  impl_->dynamics->setGravity(impl_->gravity);
  // Bullet only updates the awake bodies; sleeping ones would keep the old pull.
  for (BodySlot& b : impl_->bodies)
    if (b.rigidbody && b.rigidbody->useGravity() && !b.kinematic)
      b.object->setGravity(impl_->gravity);
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           RaycastHit& hit, QueryTriggers triggers) const {
  return impl_->Raycast(origin, direction, maxDistance, hit, triggers);
}

size_t PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out,
                                   QueryTriggers triggers) const {
  return impl_->OverlapSphere(center, radius, out, triggers);
}

int64_t PhysicsWorld::stepCount() const {
  return impl_->steps;
}

uint64_t PhysicsWorld::BulletAllocationCount() {
  return physics::BulletHeapAllocations();
}

void PhysicsWorld::AddCollider(Collider& c) {
  impl_->AddCollider(c);
}
void PhysicsWorld::RemoveCollider(Collider& c) {
  impl_->RemoveCollider(c);
}
void PhysicsWorld::RefreshCollider(Collider& c) {
  impl_->RefreshCollider(c);
}
void PhysicsWorld::AddBody(Rigidbody& rb) {
  impl_->AddBody(rb);
}
void PhysicsWorld::RemoveBody(Rigidbody& rb) {
  impl_->RemoveBody(rb);
}
void PhysicsWorld::RefreshBody(Rigidbody& rb) {
  impl_->RefreshBody(rb);
}

PhysicsWorld* FindPhysicsWorld(const Component& component) {
  World& world = component.world();
  if (PhysicsWorld* physics = world.GetSystem<PhysicsWorld>()) return physics;
  static const World* warned = nullptr;
  if (warned != &world) {
    warned = &world;
    log::Warn(
        "PHYSICS: [{}] {} needs a PhysicsWorld (world.AddSystem(std::make_unique<"
        "PhysicsWorld>())); physics components in this world do nothing",
        component.object().Path(), component.typeName());
  }
  return nullptr;
}

// ---- Impl set-up -----------------------------------------------------------------------------

PhysicsWorld::Impl::Impl() {
  physics::InstallBulletMemory();
  // Tree nodes for the first boxes that move between the broadphase's two trees in play; later
  // ones reuse the nodes the moves free.
  physics::StockBulletBlocks(sizeof(btDbvtNode), 16);
  configuration = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<physics::Dispatcher>(configuration.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<physics::Solver>();
  dynamics = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                       solver.get(), configuration.get());
  dynamics->setGravity(gravity);
  // We refresh the boxes of whatever we move; resting static colliders cost nothing per step.
  dynamics->setForceUpdateAllAabbs(false);
  // Pairs are found once per step, tree against tree, instead of on every moved box: our
  // movers update their boxes more than once per step.
  broadphase->m_deferedcollide = true;
  colliders.reserve(256);
  bodies.reserve(64);
  movers.reserve(256);
  movingBodies.reserve(64);
  moved.reserve(256);
  movedFrom.reserve(256);
  fresh.reserve(64);
  touches.reserve(1024);
  pairs.reserve(1024);
  nextPairs.reserve(1024);
  events.reserve(1024);
  orphans.reserve(64);
}

PhysicsWorld::Impl::~Impl() {
  Clear();
}

void PhysicsWorld::Impl::Clear() {
  for (ColliderSlot& s : colliders) {
    if (!s.collider) continue;
    if (s.object) RemoveObject(*s.object);
    s.collider->slot_ = -1;
    s.collider->physics_ = nullptr;
  }
  for (BodySlot& b : bodies) {
    if (!b.rigidbody) continue;
    RemoveObject(*b.object);
    b.rigidbody->slot_ = -1;
    b.rigidbody->physics_ = nullptr;
  }
  // Bodies first: a body may use one of its collider's shapes.
  bodies.clear();
  colliders.clear();
  freeBodies.clear();
  freeColliders.clear();
  pairs.clear();
  events.clear();
}

void PhysicsWorld::Impl::InsertObject(PhysicsObject& o, bool isFresh) {
  // Every object sees every other; who touches whom is decided in Dispatcher::needsCollision.
  dynamics->addRigidBody(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  if (isFresh && !o.fresh) {
    o.fresh = true;
    fresh.push_back(&o);
  }
}

void PhysicsWorld::Impl::RemoveObject(PhysicsObject& o) {
  if (!o.getBroadphaseHandle()) return;
  dynamics->removeRigidBody(&o);
  if (o.fresh) {
    o.fresh = false;
    std::erase(fresh, &o);
  }
}

// ---- Colliders ---------------------------------------------------------------------------------

void PhysicsWorld::Impl::AddCollider(Collider& c) {
  if (shutDown || c.slot_ >= 0) return;
  world = &c.world();
  int32_t slot;
  if (!freeColliders.empty()) {
    slot = freeColliders.back();
    freeColliders.pop_back();
  } else {
    slot = static_cast<int32_t>(colliders.size());
    colliders.emplace_back();
  }
  ColliderSlot& s = colliders[static_cast<size_t>(slot)];
  s.collider = &c;
  s.trigger = c.isTrigger();
  c.slot_ = slot;
  if (!AttachCollider(slot)) FreeCollider(slot);
}

void PhysicsWorld::Impl::RemoveCollider(Collider& c) {
  const int32_t slot = c.slot_;
  if (slot < 0) return;
  DropPairsOf(slot);
  DetachCollider(slot);
  FreeCollider(slot);
}

void PhysicsWorld::Impl::RefreshCollider(Collider& c) {
  const int32_t slot = c.slot_;
  if (slot < 0) return;
  ColliderSlot& s = colliders[static_cast<size_t>(slot)];
  if (s.trigger != c.isTrigger()) {
    // Trigger and solid colliders live in different places (own object or body shape).
    DropPairsOf(slot);
    DetachCollider(slot);
    s.trigger = c.isTrigger();
    if (!AttachCollider(slot)) FreeCollider(slot);
    return;
  }
  if (s.child) {
    RebuildBodyShape(s.body);
    return;
  }
  ResizeShape(s, s.scale);
  // Forget the last transform read: the next step re-places it (a new centre) and looks again.
  s.matrix = Mat4(0);
  s.changes = 0;
}

int32_t PhysicsWorld::Impl::NearestBody(const Collider& c) const {
  for (const SceneObject* o = &c.object(); o; o = o->parent()) {
    const Rigidbody* rb = o->GetComponent<Rigidbody>();
    if (rb && rb->slot_ >= 0 && rb->physics_ == owner) return rb->slot_;
  }
  return -1;
}

bool PhysicsWorld::Impl::AttachCollider(int32_t slot) {
  ColliderSlot& s = colliders[static_cast<size_t>(slot)];
  Collider& c = *s.collider;
  const Collider::Geometry g = c.geometry();
  const int32_t body = NearestBody(c);
  const physics::Placement p = PlacementOf(c.transform(), g.center);
  if (!BuildShape(s, p.scale)) return false;
  s.matrix = c.transform().localToWorld();
  s.changes = c.transform().changeCount();
  s.body = body;
  s.child = body >= 0 && !s.trigger && g.kind != Collider::Kind::kMesh;
  if (body >= 0 && !s.trigger && g.kind == Collider::Kind::kMesh &&
      !bodies[static_cast<size_t>(body)].kinematic)
    c.WarnOnce(fmt::format(
        "PHYSICS: [{}] a MeshCollider cannot be part of a Rigidbody's shape; it rides along "
        "with the body without being pushed (use a box, sphere or capsule)",
        c.object().Path()));
  if (s.child) {
    bodies[static_cast<size_t>(body)].children.push_back(slot);
    RebuildBodyShape(body);
    return true;
  }
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, s.shape.get());
  s.object = std::make_unique<PhysicsObject>(info);
  PhysicsObject& o = *s.object;
  o.collider = slot;
  o.group = body >= 0 ? BodyGroup(body) : c.object().handleId().index;
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  o.setWorldTransform(p.pose);
  o.setInterpolationWorldTransform(p.pose);
  s.target = p.pose;
  s.pending = false;
  if (body >= 0) {
    BodySlot& b = bodies[static_cast<size_t>(body)];
    b.followers.push_back(slot);
    s.offset = b.object->getWorldTransform().inverseTimes(p.pose);
    s.offsetStale = false;
  }
  InsertObject(o, body >= 0);
  return true;
}

void PhysicsWorld::Impl::DetachCollider(int32_t slot) {
  ColliderSlot& s = colliders[static_cast<size_t>(slot)];
  if (s.child) {
    auto& children = bodies[static_cast<size_t>(s.body)].children;
    std::erase(children, slot);
    s.child = false;
    // The body may be using this collider's shape: give it its new shape before ours goes.
    RebuildBodyShape(s.body);
  } else if (s.object) {
    RemoveObject(*s.object);
    if (s.body >= 0) std::erase(bodies[static_cast<size_t>(s.body)].followers, slot);
  }
  s.body = -1;
  s.object.reset();
  s.shape.reset();
  s.mesh.reset();
}

void PhysicsWorld::Impl::FreeCollider(int32_t slot) {
  ColliderSlot& s = colliders[static_cast<size_t>(slot)];
  s.collider->slot_ = -1;
  s.collider = nullptr;
  s.body = -1;
  s.child = false;
  s.pending = false;
  s.object.reset();
  s.shape.reset();
  s.mesh.reset();
  ++s.generation;
  freeColliders.push_back(slot);
}

// ---- Bodies ------------------------------------------------------------------------------------

void PhysicsWorld::Impl::AddBody(Rigidbody& rb) {
  if (shutDown || rb.slot_ >= 0) return;
  world = &rb.world();
  int32_t slot;
  if (!freeBodies.empty()) {
    slot = freeBodies.back();
    freeBodies.pop_back();
  } else {
    slot = static_cast<int32_t>(bodies.size());
    bodies.emplace_back();
  }
  BodySlot& b = bodies[static_cast<size_t>(slot)];
  b.rigidbody = &rb;
  rb.slot_ = slot;
  b.kinematic = rb.isKinematic();
  b.compound = std::make_unique<btCompoundShape>(true, 2);
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b.compound.get());
  b.object = std::make_unique<PhysicsObject>(info);
  b.object->body = slot;
  b.object->group = BodyGroup(slot);
  b.object->setWorldTransform(PlacementOf(rb.transform(), Vec3(0)).pose);
  b.object->setLinearVelocity(ToBt(rb.velocity_));
  b.object->setAngularVelocity(ToBt(rb.angularVelocity_));
  // Colliders already in the world below us belong to us now.
  scratchColliders.clear();
  rb.object().GetComponentsInChildren(scratchColliders);
  for (Collider* c : scratchColliders) {
    if (c->slot_ < 0 || c->physics_ != owner || NearestBody(*c) != slot) continue;
    DropPairsOf(c->slot_);
    DetachCollider(c->slot_);
    if (!AttachCollider(c->slot_)) FreeCollider(c->slot_);
  }
  RebuildBodyShape(slot);
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody& rb) {
  const int32_t slot = rb.slot_;
  if (slot < 0) return;
  BodySlot& b = bodies[static_cast<size_t>(slot)];
  rb.velocity_ = ToVec(b.object->getLinearVelocity());
  rb.angularVelocity_ = ToVec(b.object->getAngularVelocity());
  RemoveObject(*b.object);
  orphans.clear();
  orphans.insert(orphans.end(), b.children.begin(), b.children.end());
  orphans.insert(orphans.end(), b.followers.begin(), b.followers.end());
  for (int32_t o : orphans) {
    ColliderSlot& s = colliders[static_cast<size_t>(o)];
    DropPairsOf(o);
    if (s.object) RemoveObject(*s.object);
    s.child = false;
    s.body = -1;
    s.object.reset();
    s.shape.reset();
    s.mesh.reset();
  }
  b.object.reset();
  b.compound.reset();
  b.children.clear();
  b.followers.clear();
  b.rigidbody = nullptr;
  ++b.generation;
  freeBodies.push_back(slot);
  rb.slot_ = -1;
  // The colliders stay in the world as static ones (or join a body further up), unless they are
  // on their way out too (the whole subtree is being disabled or destroyed).
  for (int32_t o : orphans) {
    Collider& c = *colliders[static_cast<size_t>(o)].collider;
    const bool stays = c.enabled() && c.object().activeInHierarchy() && !c.destroyRequested();
    if (!stays || !AttachCollider(o)) FreeCollider(o);
  }
}

void PhysicsWorld::Impl::RefreshBody(Rigidbody& rb) {
  const int32_t slot = rb.slot_;
  if (slot < 0) return;
  BodySlot& b = bodies[static_cast<size_t>(slot)];
  if (b.kinematic != rb.isKinematic()) {
    // Bullet keeps simulated and kinematic bodies in different lists: re-add.
    b.kinematic = rb.isKinematic();
    RebuildBodyShape(slot);
    return;
  }
  UpdateMass(slot);
  ApplyBodySettings(slot);
}

btTransform PhysicsWorld::Impl::ObjectPoseOf(const BodySlot& b) const {
  return b.object->getWorldTransform() * b.frame.inverse();
}

void PhysicsWorld::Impl::RebuildBodyShape(int32_t slot) {
  BodySlot& b = bodies[static_cast<size_t>(slot)];
  PhysicsObject& o = *b.object;
  RemoveObject(o);
  const btTransform objectPose = PlacementOf(b.rigidbody->transform(), Vec3(0)).pose;
  btCompoundShape& compound = *b.compound;
  while (compound.getNumChildShapes() > 0)
    compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
  for (int32_t child : b.children) {
    ColliderSlot& s = colliders[static_cast<size_t>(child)];
    const physics::Placement p = PlacementOf(s.collider->transform(), s.collider->center());
    if (ScaleChanged(p.scale, s.scale)) ResizeShape(s, p.scale);
    s.matrix = s.collider->transform().localToWorld();
    s.changes = s.collider->transform().changeCount();
    s.offset = objectPose.inverseTimes(p.pose);
  }
  // One collider is the body's shape as it is, and the body turns about its centre.
  if (b.children.size() == 1) {
    const ColliderSlot& s = colliders[static_cast<size_t>(b.children[0])];
    o.setCollisionShape(s.shape.get());
    b.frame = s.offset;
  } else {
    for (int32_t child : b.children) {
      const ColliderSlot& s = colliders[static_cast<size_t>(child)];
      compound.addChildShape(s.offset, s.shape.get());
    }
    o.setCollisionShape(&compound);
    b.frame = btTransform::getIdentity();
  }
  b.scale = PlacementOf(b.rigidbody->transform(), Vec3(0)).scale;
  const btTransform pose = objectPose * b.frame;
  o.setWorldTransform(pose);
  o.setInterpolationWorldTransform(pose);
  b.matrix = b.rigidbody->transform().localToWorld();
  b.changes = b.rigidbody->transform().changeCount();
  b.transformPose = pose;
  b.transformPoseKnown = true;
  b.written = pose;
  b.target = pose;
  b.pending = false;
  UpdateMass(slot);
  ApplyBodySettings(slot);
  InsertObject(o, true);
  // Riders keep their place on the body.
  for (int32_t f : b.followers) {
    ColliderSlot& s = colliders[static_cast<size_t>(f)];
    const physics::Placement p = PlacementOf(s.collider->transform(), s.collider->center());
    s.target = p.pose;
    s.offset = pose.inverseTimes(p.pose);
    s.offsetStale = false;
  }
}

void PhysicsWorld::Impl::UpdateMass(int32_t slot) {
  BodySlot& b = bodies[static_cast<size_t>(slot)];
  Rigidbody& rb = *b.rigidbody;
  PhysicsObject& o = *b.object;
  float mass = rb.mass();
  if (!(std::isfinite(mass) && mass > 0)) {
    rb.WarnOnce(fmt::format("PHYSICS: [{}] Rigidbody mass {} must be above 0; using 1",
                            rb.object().Path(), mass));
    mass = 1;
  }
  if (b.kinematic) {
    o.setMassProps(0, btVector3(0, 0, 0));
    return;
  }
  btVector3 inertia(0, 0, 0);
  if (!b.children.empty())
    o.getCollisionShape()->calculateLocalInertia(mass, inertia);
  else
    inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);  // a solid ball of radius 0.5
  o.setMassProps(mass, inertia);
  o.updateInertiaTensor();
}

void PhysicsWorld::Impl::ApplyBodySettings(int32_t slot) {
  BodySlot& b = bodies[static_cast<size_t>(slot)];
  Rigidbody& rb = *b.rigidbody;
  PhysicsObject& o = *b.object;
  int flags = o.getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (b.kinematic) {
    // Kinematic bodies look static while at rest (so bodies on them may sleep) and turn
    // kinematic in the sub-steps that move them (MoveObject).
    o.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
    o.dynamic = false;
    o.setLinearVelocity(btVector3(0, 0, 0));
    o.setAngularVelocity(btVector3(0, 0, 0));
    o.forceActivationState(ISLAND_SLEEPING);
  } else {
    o.setCollisionFlags(flags);
    o.dynamic = true;
    o.activate(true);
  }
  float drag = rb.drag(), angularDrag = rb.angularDrag();
  if (!(drag >= 0) || !(angularDrag >= 0)) {
    rb.WarnOnce(
        fmt::format("PHYSICS: [{}] Rigidbody drag {} and angularDrag {} must be 0 or "
                    "more; using 0 for a bad one",
                    rb.object().Path(), drag, angularDrag));
    if (!(drag >= 0)) drag = 0;
    if (!(angularDrag >= 0)) angularDrag = 0;
  }
  o.setDamping(DampingFor(drag), DampingFor(angularDrag));
  if (rb.useGravity() && !b.kinematic) {
    o.setFlags(o.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    o.setGravity(gravity);
  } else {
    o.setFlags(o.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    o.setGravity(btVector3(0, 0, 0));
  }
  const uint8_t freeze = static_cast<uint8_t>(rb.constraints());
  btVector3 linear(1, 1, 1), angular(1, 1, 1);
  for (int i = 0; i < 3; ++i) {
    if (freeze & (1u << i)) linear[i] = 0;
    if (freeze & (1u << (i + 3))) angular[i] = 0;
  }
  o.setLinearFactor(linear);
  o.setAngularFactor(angular);
  o.setLinearVelocity(o.getLinearVelocity() * linear);
  o.setAngularVelocity(o.getAngularVelocity() * angular);
  b.freeze = freeze;
  b.heldPosition = o.getWorldTransform().getOrigin();
  b.heldRotation = o.getWorldTransform().getRotation();
}

// ---- Stepping ----------------------------------------------------------------------------------

void PhysicsWorld::Impl::Frame() {
  ++frame;
  events.clear();
  ReserveForObjects();
  accumulator += world->time().deltaTime();
  // A hair of tolerance: 1/60 s at half speed must be exactly one 1/120 s step.
  const double step = kFixedStep;
  int steps = static_cast<int>((accumulator + step * 1e-3) / step);
  if (steps > kMaxSubSteps) {
    steps = kMaxSubSteps;
    accumulator = 0;
  } else {
    accumulator = std::max(0.0, accumulator - steps * step);
  }
  SyncFromTransforms();
  for (int k = 0; k < steps; ++k) {
    PlaceMovers(1.0f / static_cast<float>(steps - k));
    NoteAwakeBodies();
    dynamics->stepSimulation(kFixedStep, 0, kFixedStep);
    ++this->steps;
    HoldFrozenAxes();
    CollectTouches();
    UpdatePairs();
    SettleMovers();
  }
  if (steps > 0) WriteBack();
  AppendStays();
  Dispatch();
}

// Bullet grows its pair table and its list of contact manifolds when a new peak of overlaps
// needs more room, which happens mid-step in play (enemies closing in on the player, a pile of
// crates knocked over). Both are sized here instead, from the objects in the world with room to
// spare: only a frame that adds objects (a level loading), or a peak past half the room, grows
// them, and then by doubling.
void PhysicsWorld::Impl::ReserveForObjects() {
  btOverlappingPairCache& cache = *broadphase->getOverlappingPairCache();
  const int want =
      std::max({kMinPairRoom, dynamics->getNumCollisionObjects() * kPairRoomPerObject,
                2 * cache.getNumOverlappingPairs(), 2 * dispatcher->getNumManifolds()});
  if (want <= pairRoom) return;
  pairRoom = NextPowerOfTwo(want);
  GrowPairTable(cache, *dispatcher, pairRoom);
  dispatcher->Reserve(pairRoom);
  if (!rayStackReady && dynamics->getNumCollisionObjects() > 0) {
    // The broadphase sizes its stack for ray and sweep tests on the first one that finds a
    // tree to walk; have that happen now rather than at the first fast throw.
    const btVector3 from(0, 0, 0), to(0, -1e-3f, 0);
    btCollisionWorld::ClosestRayResultCallback ray(from, to);
    dynamics->rayTest(from, to, ray);
    rayStackReady = true;
  }
}

void PhysicsWorld::Impl::SyncFromTransforms() {
  movers.clear();
  movingBodies.clear();
  for (size_t i = 0; i < bodies.size(); ++i)
    if (bodies[i].rigidbody) SyncBody(static_cast<int32_t>(i));
  for (size_t i = 0; i < colliders.size(); ++i) {
    ColliderSlot& s = colliders[i];
    if (!s.collider || !s.object) continue;
    const Transform& t = s.collider->transform();
    // Most colliders sit still (walls, props) or ride still bones: skip them unread.
    if (t.changeCount() == s.changes) {
      if (s.pending) movers.push_back(static_cast<int32_t>(i));
      continue;
    }
    const Mat4& m = t.localToWorld();
    s.changes = t.changeCount();
    if (m == s.matrix) {
      if (s.pending) movers.push_back(static_cast<int32_t>(i));
      continue;
    }
    s.matrix = m;
    const physics::Placement p = PlacementOf(t, s.collider->center());
    if (ScaleChanged(p.scale, s.scale)) ResizeShape(s, p.scale);
    if (s.body >= 0) {
      // A rider: where its transform puts it, and its place on the body for the sub-steps that
      // need it (see FollowerPose), against the body's pose as its transform gives it now.
      BodySlot& b = bodies[static_cast<size_t>(s.body)];
      if (!b.transformPoseKnown) {
        b.transformPose = PlacementOf(b.rigidbody->transform(), Vec3(0)).pose * b.frame;
        b.transformPoseKnown = true;
      }
      s.target = p.pose;
      s.offsetStale = true;
      s.followerMoved = true;
      continue;
    }
    s.target = p.pose;
    s.pending = true;
    movers.push_back(static_cast<int32_t>(i));
  }
}

void PhysicsWorld::Impl::SyncBody(int32_t slot) {
  BodySlot& b = bodies[static_cast<size_t>(slot)];
  const Transform& t = b.rigidbody->transform();
  if (t.changeCount() == b.changes) {
    if (b.pending) movingBodies.push_back(slot);
    return;
  }
  const Mat4& m = t.localToWorld();
  b.changes = t.changeCount();
  if (m == b.matrix) {
    if (b.pending) movingBodies.push_back(slot);
    return;
  }
  const physics::Placement p = PlacementOf(t, Vec3(0));
  if (ScaleChanged(p.scale, b.scale)) {
    // A scaled body: its shapes are re-sized and re-placed from the transforms.
    RebuildBodyShape(slot);
    return;
  }
  b.matrix = m;
  const btTransform pose = p.pose * b.frame;
  b.transformPose = pose;
  b.transformPoseKnown = true;
  if (b.kinematic) {
    b.target = pose;
    b.pending = true;
    movingBodies.push_back(slot);
    return;
  }
  // Game code placed a simulated body: teleport it, keeping its velocity.
  PhysicsObject& o = *b.object;
  o.setWorldTransform(pose);
  o.setInterpolationWorldTransform(pose);
  dynamics->updateSingleAabb(&o);
  o.activate(true);
  b.written = pose;
  b.heldPosition = pose.getOrigin();
  b.heldRotation = pose.getRotation();
}

void PhysicsWorld::Impl::MoveObject(PhysicsObject& o, const btTransform& to) {
  const btTransform from = o.getWorldTransform();
  moved.push_back(&o);
  movedFrom.push_back(from);
  o.setWorldTransform(to);
  o.moving = true;
  if (o.hasContactResponse()) {
    // A solid mover is kinematic for this sub-step, so that it pushes what it moves into and
    // wakes what rests on it. Bullet derives its velocity from the previous pose
    // (saveKinematicState, which also resets the interpolation pose).
    o.setInterpolationWorldTransform(from);
    o.setCollisionFlags((o.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                        btCollisionObject::CF_KINEMATIC_OBJECT);
    o.forceActivationState(ACTIVE_TAG);
  } else {
    // Triggers push nothing: they stay static (and skipped by Bullet's own updates).
    o.setInterpolationWorldTransform(to);
  }
  dynamics->updateSingleAabb(&o);
}

void PhysicsWorld::Impl::KeepInMovingTree(PhysicsObject& o) {
  btBroadphaseProxy* proxy = o.getBroadphaseHandle();
  if (!proxy) return;
  // The same box again: no tree change and no new pairs, only "moved in this pass".
  broadphase->setAabb(proxy, proxy->m_aabbMin, proxy->m_aabbMax, dispatcher.get());
}

void PhysicsWorld::Impl::PlaceMovers(float alpha) {
  moved.clear();
  movedFrom.clear();
  for (int32_t i : movers) {
    ColliderSlot& s = colliders[static_cast<size_t>(i)];
    if (!s.pending) continue;
    PhysicsObject& o = *s.object;
    MoveObject(o, alpha >= 1 ? s.target : Lerp(o.getWorldTransform(), s.target, alpha));
    if (alpha >= 1) s.pending = false;
  }
  for (int32_t i : movingBodies) {
    BodySlot& b = bodies[static_cast<size_t>(i)];
    if (!b.pending) continue;
    PhysicsObject& o = *b.object;
    MoveObject(o, alpha >= 1 ? b.target : Lerp(o.getWorldTransform(), b.target, alpha));
    if (alpha >= 1) b.pending = false;
  }
  for (BodySlot& b : bodies) {
    if (!b.rigidbody || b.followers.empty()) continue;
    const PhysicsObject& body = *b.object;
    const bool bodyMoves = body.moving || (body.dynamic && body.isActive());
    for (int32_t f : b.followers) {
      ColliderSlot& s = colliders[static_cast<size_t>(f)];
      if (bodyMoves || s.followerMoved) {
        s.followerMoved = false;
        s.followerPlaced = alpha < 1;
        MoveObject(*s.object, FollowerPose(b, s));
      } else if (s.followerPlaced) {
        // NOTE: a rider that moved on a still body (a hit zone on an animated bone) is placed
        // in the frame's first sub-step only. Bullet's broadphase moves a box that skipped two
        // of its passes back to its tree of still boxes, and the next move brings it back: two
        // tree nodes re-allocated every frame. Re-stating its box keeps it with the movers.
        KeepInMovingTree(*s.object);
        s.followerPlaced = alpha < 1;
      }
    }
  }
}

btTransform PhysicsWorld::Impl::FollowerPose(BodySlot& b, ColliderSlot& s) {
  if (!b.transformPoseKnown) {
    b.transformPose = PlacementOf(b.rigidbody->transform(), Vec3(0)).pose * b.frame;
    b.transformPoseKnown = true;
  }
  const btTransform& at = b.object->getWorldTransform();
  // Where the body's transform puts it (a still body, or a moving one at the end of this
  // frame's move, the only sub-step of a slow-motion frame): the rider is where its own
  // transform puts it, without the round trip through its place on the body.
  if (at == b.transformPose) return s.target;
  if (s.offsetStale) {
    s.offset = b.transformPose.inverseTimes(s.target);
    s.offsetStale = false;
  }
  return at * s.offset;
}

void PhysicsWorld::Impl::SettleMovers() {
  // Back to looking static until the next sub-step moves them again.
  for (PhysicsObject* o : moved) {
    o->moving = false;
    if (!o->hasContactResponse()) continue;
    o->setLinearVelocity(btVector3(0, 0, 0));
    o->setAngularVelocity(btVector3(0, 0, 0));
    o->setCollisionFlags((o->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT) |
                         btCollisionObject::CF_STATIC_OBJECT);
    o->forceActivationState(ISLAND_SLEEPING);
  }
  for (PhysicsObject* o : fresh)
    o->fresh = false;
  fresh.clear();
}

void PhysicsWorld::Impl::NoteAwakeBodies() {
  // As the step begins: a body may fall asleep at its end, after Bullet has looked at its pairs.
  for (BodySlot& b : bodies)
    if (b.rigidbody) b.object->awake = b.object->dynamic && b.object->isActive();
}

void PhysicsWorld::Impl::HoldFrozenAxes() {
  for (BodySlot& b : bodies) {
    if (!b.rigidbody || b.freeze == 0 || !b.object->dynamic || !b.object->isActive()) continue;
    PhysicsObject& o = *b.object;
    btTransform t = o.getWorldTransform();
    btVector3 origin = t.getOrigin();
    for (int i = 0; i < 3; ++i)
      if (b.freeze & (1u << i)) origin[i] = b.heldPosition[i];
    t.setOrigin(origin);
    if ((b.freeze & static_cast<uint8_t>(Freeze::kRotation)) ==
        static_cast<uint8_t>(Freeze::kRotation))
      t.setRotation(b.heldRotation);
    o.setWorldTransform(t);
    o.setLinearVelocity(o.getLinearVelocity() * o.getLinearFactor());
    o.setAngularVelocity(o.getAngularVelocity() * o.getAngularFactor());
  }
}

void PhysicsWorld::Impl::WriteBack() {
  for (BodySlot& b : bodies) {
    if (!b.rigidbody || b.kinematic) continue;
    const btTransform& pose = b.object->getWorldTransform();
    if (pose == b.written) continue;
    b.written = pose;
    const btTransform objectPose = pose * b.frame.inverse();
    Transform& t = b.rigidbody->transform();
    t.SetPositionAndRotation(ToVec(objectPose.getOrigin()), ToQuat(objectPose.getRotation()));
    b.matrix = t.localToWorld();
    b.changes = t.changeCount();
    b.transformPoseKnown = false;
  }
}

}  // namespace cs
