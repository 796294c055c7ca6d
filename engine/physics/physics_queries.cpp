// Queries: rays (Bullet's ray test) and sphere overlaps (broad phase for candidates, then an
// exact test against each collider's shape).
#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/physics_internal.h"

namespace cs {

using physics::BoxShape;
using physics::PhysicsObject;
using physics::ToBt;
using physics::ToVec;

namespace {

btScalar Square(btScalar x) {
  return x * x;
}

// Closest point of triangle abc to p (Ericson, Real-Time Collision Detection, 5.1.5).
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b,
                            const btVector3& c) {
  // Each test assumes the earlier ones have failed: corner a, corner b, edge ab, corner c, edge
  // ac, edge bc, then the face, so the order matters. With a (0,0,0), b (1,0,0), c (0,1,0) and p
  // (2,-1,0), d3 is 1 and d4 is -1, so b is returned.
  const btVector3 ab = b - a, ac = c - a, ap = p - a;
  const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const btVector3 bp = p - b;
  const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const btScalar vc = d1 * d4 - d3 * d2;
  // p projects onto edge ab. In the same triangle p (0.5,-1,0) gives d1 0.5, d3 -0.5 and vc -1, so
  // the result lies halfway along ab.
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const btVector3 cp = p - c;
  const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const btScalar vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const btScalar va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
    return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  // Only points above or below the face get here. va, vb and vc are the weights of a, b and c
  // before scaling, and dividing by their sum makes them add up to 1.
  const btScalar denom = btScalar(1) / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

// Receives triangles from processAllTriangles. The centre must be in the same space as those
// triangles, which is why SphereTouches passes its local one. After the first touch the remaining
// calls do no distance work.
struct TriangleTouch final : btTriangleCallback {
  btVector3 center;
  btScalar radius2 = 0;
  bool touched = false;
  void processTriangle(btVector3* t, int, int) override {
    if (!touched && (ClosestOnTriangle(center, t[0], t[1], t[2]) - center).length2() <= radius2)
      touched = true;
  }
};

// Whether a sphere (world centre, radius) touches `shape` placed at `pose`.
bool SphereTouches(const btCollisionShape& shape, const btTransform& pose, const btVector3& center,
                   btScalar radius) {
  // The pose only rotates and moves, as scale is already built into the shapes. Distances
  // therefore survive the change of space and the radius can be used as it is.
  const btVector3 local = pose.invXform(center);
  switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
      const btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
      return local.length2() <= Square(radius + r);
    }
    case BOX_SHAPE_PROXYTYPE: {
      // BoxShape::Resize takes the margin off the stored extents, so the full box needs the margin
      // added back. Clamping the centre to the box gives its closest point; a centre inside clamps
      // to itself and touches even at radius 0. With h (1,1,1) and local (1.5,0,0) the distance is
      // 0.5.
      const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
      btVector3 closest = local;
      closest.setMax(-h);
      closest.setMin(h);
      return (local - closest).length2() <= Square(radius);
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      const int up = capsule.getUpAxis();
      btVector3 onAxis(0, 0, 0);
      // The half height covers the cylinder without its caps, so this is the closest point on the
      // core segment. The capsule is everything within its radius of that segment.
      onAxis[up] = std::clamp(local[up], -capsule.getHalfHeight(), capsule.getHalfHeight());
      return (local - onAxis).length2() <= Square(radius + capsule.getRadius());
    }
    case SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE: {
      TriangleTouch touch;
      touch.center = local;
      touch.radius2 = Square(radius);
      // The box only narrows down which triangles are visited; TriangleTouch makes the exact test.
      // Since only the surface counts, a sphere floating wholly inside a closed mesh touches
      // nothing.
      const btVector3 reach(radius, radius, radius);
      static_cast<const btConcaveShape&>(shape).processAllTriangles(&touch, local - reach,
                                                                    local + reach);
      return touch.touched;
    }
    default:
      return false;
  }
}

// The broad phase calls process for objects whose boxes meet the sphere's box. Test then runs the
// exact check and appends to the caller's list, so results come in tree order, not by distance.
struct OverlapCandidates final : btBroadphaseAabbCallback {
  OverlapCandidates(const PhysicsWorld::Impl& impl, const btVector3& center, btScalar radius,
                    QueryTriggers triggers, std::vector<Collider*>& out)
      : impl(impl), center(center), radius(radius), triggers(triggers), out(out) {}

  bool process(const btBroadphaseProxy* proxy) override {
    const auto& o = *static_cast<const PhysicsObject*>(proxy->m_clientObject);
    if (o.collider >= 0) {
      Test(o.collider, *o.getCollisionShape(), o.getWorldTransform());
    } else if (o.body >= 0) {
      const auto& children = impl.bodies[static_cast<size_t>(o.body)].children;
      // Mirrors RebuildBodyShape: a body with one child uses that child's shape directly, and
      // casting it to a compound would be invalid. Otherwise compound child i belongs to
      // children[i], because both are filled in the same order. A body without children adds
      // nothing.
      if (children.size() == 1) {
        Test(children[0], *o.getCollisionShape(), o.getWorldTransform());
      } else {
        const auto& compound = static_cast<const btCompoundShape&>(*o.getCollisionShape());
        for (size_t i = 0; i < children.size(); ++i)
          Test(children[i], *compound.getChildShape(static_cast<int>(i)),
               o.getWorldTransform() * compound.getChildTransform(static_cast<int>(i)));
      }
    }
    return true;
  }

  void Test(int32_t slot, const btCollisionShape& shape, const btTransform& pose) {
    const physics::ColliderSlot& s = impl.colliders[static_cast<size_t>(slot)];
    if (s.trigger && triggers == QueryTriggers::kIgnore) return;
    if (SphereTouches(shape, pose, center, radius)) out.push_back(s.collider);
  }

  const PhysicsWorld::Impl& impl;
  btVector3 center;
  btScalar radius;
  QueryTriggers triggers;
  std::vector<Collider*>& out;
};

// The nearest hit, with the compound child it was on.
struct NearestRayHit final : btCollisionWorld::RayResultCallback {
  NearestRayHit(const PhysicsWorld::Impl& impl, QueryTriggers triggers)
      : impl(impl), triggers(triggers) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (triggers == QueryTriggers::kCollide) return true;
    const auto& o = *static_cast<const PhysicsObject*>(proxy->m_clientObject);
    // An object with a negative collider index is a body, and AttachCollider never makes a trigger
    // a child of one, so bodies need no trigger check.
    return o.collider < 0 || !impl.colliders[static_cast<size_t>(o.collider)].trigger;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    // Hits may arrive in any order. Lowering m_closestHitFraction keeps the nearest so far and
    // also lets Bullet skip whatever lies beyond it.
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    // For a compound, Bullet puts the child's index in m_triangleIndex; for a mesh it is the
    // triangle. Plain convex shapes bring no shape info, hence -1.
    child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    normal = normalInWorld
                 ? r.m_hitNormalLocal
                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }

  const PhysicsWorld::Impl& impl;
  QueryTriggers triggers;
  int child = -1;
  btVector3 normal{0, 0, 0};
};

}  // namespace

size_t PhysicsWorld::Impl::OverlapSphere(const Vec3& center, float radius,
                                         std::vector<Collider*>& out,
                                         QueryTriggers triggers) const {
  out.clear();
  // Written as a negation so that NaN is refused along with negative values. Radius 0 is allowed
  // and tests a single point. The list is already cleared, so a refused radius leaves it empty.
  if (!(radius >= 0) || !std::isfinite(radius)) return 0;
  const btVector3 c = ToBt(center);
  const btVector3 reach(radius, radius, radius);
  OverlapCandidates candidates(*this, c, radius, triggers, out);
  broadphase->aabbTest(c - reach, c + reach, candidates);
  return out.size();
}

bool PhysicsWorld::Impl::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                 RaycastHit& hit, QueryTriggers triggers) const {
  const float length = glm::length(direction);
  // The negated tests also catch NaN, and a near-zero direction has to stop here because it is
  // divided by its length below. Each false return leaves hit untouched.
  if (!(length > 1e-12f) || !(maxDistance > 0)) return false;
  // Bullet works in floats over the whole ray: keep "infinite" rays to a sane length.
  const float reach = std::min(maxDistance, 1e5f);
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + direction / length * reach);
  NearestRayHit nearest(*this, triggers);
  dynamics->rayTest(from, to, nearest);
  if (!nearest.hasHit()) return false;
  const int32_t slot = SlotOf(nearest.m_collisionObject, nearest.child);
  if (slot < 0) return false;
  hit.collider = colliders[static_cast<size_t>(slot)].collider;
  // The direction was normalised, so the fraction scales directly to world units. Direction
  // (0,0,2) with maxDistance 10 ends the ray 10 units away, and a hit at fraction 0.25 is at
  // distance 2.5.
  hit.distance = nearest.m_closestHitFraction * reach;
  hit.point = ToVec(from.lerp(to, nearest.m_closestHitFraction));
  // A zero normal is passed on as it is, since normalising it would divide by zero.
  hit.normal = ToVec(nearest.normal.length2() > 0 ? nearest.normal.normalized() : nearest.normal);
  return true;
}

}  // namespace cs
