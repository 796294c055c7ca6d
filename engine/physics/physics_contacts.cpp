// Contacts: which collider pairs touch after each sub-step (Bullet's manifolds plus the sweeps of
// fast movers), the enter/stay/exit transitions, and their delivery to the components.
#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"

namespace cs {

using physics::Event;
using physics::EventKind;
using physics::Pair;
using physics::PhysicsObject;
using physics::ToVec;

namespace {

/// Trigger overlap: shapes must actually meet. [Units: m]
constexpr float kTriggerSlop = 1e-4f;
/// Solid contact: a resting body hovers within a hair of what it rests on, and must not flicker
/// between enter and exit. [Units: m]
constexpr float kContactOffset = 0.01f;

}  // namespace

int32_t PhysicsWorld::Impl::SlotOf(const btCollisionObject* object, int childIndex) const {
  const auto* o = static_cast<const PhysicsObject*>(object);
  if (o->collider >= 0) return o->collider;
  if (o->body < 0) return -1;
  const auto& children = bodies[static_cast<size_t>(o->body)].children;
  if (children.empty()) return -1;
  if (children.size() == 1) return children[0];
  // Bullet names the compound child that touched (its index in the compound shape).
  const bool inRange = childIndex >= 0 && static_cast<size_t>(childIndex) < children.size();
  return children[inRange ? static_cast<size_t>(childIndex) : 0];
}

const PhysicsObject& PhysicsWorld::Impl::ObjectOfSlot(int32_t slot) const {
  const physics::ColliderSlot& s = colliders[static_cast<size_t>(slot)];
  return s.object ? *s.object : *bodies[static_cast<size_t>(s.body)].object;
}

bool PhysicsWorld::Impl::IsCompound(const btCollisionObject* object) const {
  const auto* o = static_cast<const PhysicsObject*>(object);
  return o->body >= 0 && bodies[static_cast<size_t>(o->body)].children.size() > 1;
}

void PhysicsWorld::Impl::AddTouch(int32_t a, int32_t b, const btVector3& point,
                                  const btVector3& normalTowardsA, float distance) {
  if (a == b) return;
  Vec3 normal = ToVec(normalTowardsA);
  if (a > b) {
    std::swap(a, b);
    normal = -normal;
  }
  touches.push_back({physics::PairKey(a, b), a, b, ToVec(point), normal, distance});
}

void PhysicsWorld::Impl::CollectTouches() {
  touches.clear();
  const int manifolds = dispatcher->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    // Skipped pairs (resting, sleeping) keep their state in UpdatePairs: no need to read them.
    if (!physics::Evaluated(*static_cast<const PhysicsObject*>(m->getBody0()),
                            *static_cast<const PhysicsObject*>(m->getBody1())))
      continue;
    // The points of one manifold name one pair unless a side is a compound (each point names
    // its child): then every point counts, else only the deepest.
    const bool perPoint = IsCompound(m->getBody0()) || IsCompound(m->getBody1());
    const btManifoldPoint* deepest = nullptr;
    int32_t deepestA = -1, deepestB = -1;
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      const int32_t a = SlotOf(m->getBody0(), p.m_index0);
      const int32_t b = SlotOf(m->getBody1(), p.m_index1);
      if (a < 0 || b < 0) continue;
      const bool trigger =
          colliders[static_cast<size_t>(a)].trigger || colliders[static_cast<size_t>(b)].trigger;
      if (p.getDistance() > (trigger ? kTriggerSlop : kContactOffset)) continue;
      if (perPoint) {
        // m_normalWorldOnB points from body 1 towards body 0.
        AddTouch(a, b, p.getPositionWorldOnB(), p.m_normalWorldOnB, p.getDistance());
      } else if (!deepest || p.getDistance() < deepest->getDistance()) {
        deepest = &p;
        deepestA = a;
        deepestB = b;
      }
    }
    if (deepest)
      AddTouch(deepestA, deepestB, deepest->getPositionWorldOnB(), deepest->m_normalWorldOnB,
               deepest->getDistance());
  }
  SweepMoved();
  std::sort(touches.begin(), touches.end(), [](const physics::Touch& x, const physics::Touch& y) {
    return x.key != y.key ? x.key < y.key : x.distance < y.distance;
  });
  // One touch per pair: the deepest point (sorted first).
  auto last =
      std::unique(touches.begin(), touches.end(),
                  [](const physics::Touch& x, const physics::Touch& y) { return x.key == y.key; });
  touches.erase(last, touches.end());
}

namespace {

// Collects every collider the swept shape passes, not just the first one.
struct SweepHits final : btCollisionWorld::ConvexResultCallback {
  SweepHits(PhysicsWorld::Impl& impl, const PhysicsObject& self) : impl(impl), self(self) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* other = static_cast<const PhysicsObject*>(proxy->m_clientObject);
    return other != &self && other->group != self.group;
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const int32_t them = impl.SlotOf(r.m_hitCollisionObject, child);
    const int32_t me = impl.SlotOf(&self, -1);
    if (them >= 0 && me >= 0) {
      const btVector3 normal =
          normalInWorld
              ? r.m_hitNormalLocal
              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      impl.AddTouch(me, them, r.m_hitPointLocal, normal, 0);
    }
    // m_closestHitFraction stays 1: the sweep goes on to every other hit.
    return m_closestHitFraction;
  }

  PhysicsWorld::Impl& impl;
  const PhysicsObject& self;
};

}  // namespace

void PhysicsWorld::Impl::SweepMoved() {
  for (size_t k = 0; k < moved.size(); ++k) {
    const PhysicsObject& o = *moved[k];
    const btCollisionShape* shape = o.getCollisionShape();
    if (!shape->isConvex()) continue;
    float above;
    if (o.collider >= 0) {
      above = colliders[static_cast<size_t>(o.collider)].sweepAbove;
    } else {
      const auto& children = bodies[static_cast<size_t>(o.body)].children;
      if (children.size() != 1) continue;
      above = colliders[static_cast<size_t>(children[0])].sweepAbove;
    }
    const btTransform& from = movedFrom[k];
    const btTransform& to = o.getWorldTransform();
    if ((to.getOrigin() - from.getOrigin()).length2() <= above * above) continue;
    SweepHits hits(*this, o);
    dynamics->convexSweepTest(static_cast<const btConvexShape*>(shape), from, to, hits, 0);
  }
}

void PhysicsWorld::Impl::UpdatePairs() {
  nextPairs.clear();
  size_t i = 0, j = 0;
  auto event = [&](EventKind kind, const Pair& p) {
    events.push_back({kind, p.trigger, p.a, p.b, colliders[static_cast<size_t>(p.a)].generation,
                      colliders[static_cast<size_t>(p.b)].generation, p.point, p.normal});
  };
  while (i < pairs.size() || j < touches.size()) {
    if (j == touches.size() || (i < pairs.size() && pairs[i].key < touches[j].key)) {
      const Pair& p = pairs[i++];
      if (physics::Evaluated(ObjectOfSlot(p.a), ObjectOfSlot(p.b)))
        event(EventKind::kExit, p);
      else
        nextPairs.push_back(p);  // not looked at in this sub-step: still touching
    } else if (i == pairs.size() || touches[j].key < pairs[i].key) {
      const physics::Touch& t = touches[j++];
      const bool trigger = colliders[static_cast<size_t>(t.a)].trigger ||
                           colliders[static_cast<size_t>(t.b)].trigger;
      nextPairs.push_back({t.key, t.a, t.b, trigger, frame, t.point, t.normal});
      event(EventKind::kEnter, nextPairs.back());
    } else {
      Pair p = pairs[i++];
      p.point = touches[j].point;
      p.normal = touches[j].normal;
      ++j;
      nextPairs.push_back(p);
    }
  }
  pairs.swap(nextPairs);
}

void PhysicsWorld::Impl::AppendStays() {
  for (const Pair& p : pairs)
    if (p.enteredFrame != frame)
      events.push_back({EventKind::kStay, p.trigger, p.a, p.b,
                        colliders[static_cast<size_t>(p.a)].generation,
                        colliders[static_cast<size_t>(p.b)].generation, p.point, p.normal});
}

void PhysicsWorld::Impl::DropPairsOf(int32_t slot) {
  std::erase_if(pairs, [slot](const Pair& p) { return p.a == slot || p.b == slot; });
}

namespace {

World::ContactEvent ContactEventOf(EventKind kind, bool trigger) {
  switch (kind) {
    case EventKind::kEnter:
      return trigger ? World::ContactEvent::kTriggerEnter : World::ContactEvent::kCollisionEnter;
    case EventKind::kStay:
      return trigger ? World::ContactEvent::kTriggerStay : World::ContactEvent::kCollisionStay;
    case EventKind::kExit:
      break;
  }
  return trigger ? World::ContactEvent::kTriggerExit : World::ContactEvent::kCollisionExit;
}

}  // namespace

void PhysicsWorld::Impl::Dispatch() {
  // A collider that left the world (its slot moved on) or is on its way out takes no part.
  auto live = [this](int32_t slot, uint32_t generation) -> Collider* {
    const physics::ColliderSlot& s = colliders[static_cast<size_t>(slot)];
    if (s.generation != generation || !s.collider || s.collider->destroyRequested()) return nullptr;
    return s.collider;
  };
  // One side's delivery: its own object, then its body's object when that is another one.
  auto deliver = [&](int32_t self, uint32_t selfGeneration, int32_t other, uint32_t otherGeneration,
                     World::ContactEvent kind, const Vec3& point, const Vec3& normal) {
    Collider* me = live(self, selfGeneration);
    Collider* them = live(other, otherGeneration);
    if (!me || !them) return;
    Contact contact;
    contact.otherCollider = them;
    contact.otherObject = &them->object();
    contact.point = point;
    contact.normal = normal;
    const Rigidbody* body = me->attachedRigidbody();
    const Ref<SceneObject> bodyObject = body ? &body->object() : nullptr;
    SceneObject& mine = me->object();
    world->DeliverContact(mine, kind, contact);
    if (!bodyObject || bodyObject.get() == &mine) return;
    if (!live(self, selfGeneration) || !live(other, otherGeneration)) return;
    if (SceneObject* o = bodyObject.get()) world->DeliverContact(*o, kind, contact);
  };
  // Handlers may add colliders (the slot vector may grow) but never events: index, don't iterate.
  for (size_t i = 0; i < events.size(); ++i) {
    const Event e = events[i];
    const World::ContactEvent kind = ContactEventOf(e.kind, e.trigger);
    deliver(e.a, e.generationA, e.b, e.generationB, kind, e.point, e.normal);
    deliver(e.b, e.generationB, e.a, e.generationA, kind, e.point, -e.normal);
  }
  events.clear();
}

}  // namespace cs
