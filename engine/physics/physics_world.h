#pragma once
// The physics world: Bullet behind the engine's colliders, rigid bodies and contact hooks.
//
// Setup: world.AddSystem(std::make_unique<PhysicsWorld>()) before objects with colliders are
// created; components find it with world().GetSystem<PhysicsWorld>().
//
// Each frame, in FramePhase::kPhysics:
// 1. Transforms are read: a moved static collider or kinematic body is moved towards its new
//    pose over the sub-steps of this frame; a moved dynamic body is teleported there.
// 2. The simulation advances by the SCALED frame time (slow motion slows it) in fixed sub-steps
//    of kFixedStep; the remainder carries over to the next frame, and a frame runs at most
//    kMaxSubSteps (the time beyond is dropped, so a stall slows the world instead of freezing
//    the game). A collider moving further than its own half size in one sub-step is swept from
//    its previous pose, so a fast thin trigger cannot pass another between two steps.
// 3. Dynamic bodies write their pose back to their transforms.
// 4. Contacts are dispatched through World::DeliverContact to the components of both objects
//    (and of the body's object, when the collider sits on a child of it):
//    - Trigger events when either collider is a trigger, collision events otherwise.
//    - Enter once when a pair starts touching, exit once when it stops; several sub-steps of one
//      frame keep their order (a pair may enter and exit in one frame). Stay once per frame for
//      every pair that was already touching before this frame, also in frames without a step.
//    - Pairs of colliders of one body, or of one object, never touch.
//    - Two colliders without bodies that both stay still are static to each other (as in
//      common engines): one of them has to move to report the other. A body, or a collider
//      riding on one, reports what it touches as soon as it joins the world.
//    - A collider that is disabled, deactivated or destroyed leaves its pairs without exit
//      events, on either side. Once a handler disables or asks to destroy a collider or its
//      object, no further event of this frame reaches it or names it as the other collider.
//    - Handlers may destroy, create and move anything, themselves included.
//
// Queries see the poses of the last step (plus colliders created since).
//
// Memory: the steady state allocates nothing; Bullet's allocations are routed through a
// counter (BulletAllocationCount) so that benchmarks can prove it. Bullet's pair table and
// contact list are sized from the objects in the world on the frame they join (with room for
// each to overlap several others), and the small blocks it frees (broadphase tree nodes when a
// body falls asleep or wakes up, or a collider stops or starts moving; a compound pair's arrays)
// serve its next requests of their size: things closing in, stopping and moving off again take
// nothing from the heap. A peak of overlaps past half the room grows it once, by doubling.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace cs {

class Collider;
class Rigidbody;

/// Whether a query reports triggers.
enum class QueryTriggers : uint8_t { kCollide, kIgnore };

struct RaycastHit {
  Collider* collider = nullptr;  ///< valid until something is destroyed
  Vec3 point{0};                 ///< world position of the hit
  Vec3 normal{0};                ///< surface normal at the hit, facing the ray's origin
  float distance = 0;            ///< from the origin along the ray [Units: m]
};

class PhysicsWorld final : public WorldSystem {
 public:
  /// Length of one simulation sub-step. [Units: s]
  static constexpr float kFixedStep = 1.0f / 120.0f;
  /// Most sub-steps one frame runs.
  static constexpr int kMaxSubSteps = 8;

  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void OnPhase(World& world, FramePhase phase) override;
  void OnShutdown(World& world) override;

  /// [Units: m/s²] [Default: 0, -9.81, 0]
  Vec3 gravity() const;
  void SetGravity(const Vec3& gravity);

  // ---- Queries ---------------------------------------------------------------------------------
  /// The nearest collider along the ray within `maxDistance`. `direction` need not be unit
  /// length; a zero direction hits nothing.
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
               QueryTriggers triggers = QueryTriggers::kCollide) const;
  /// Replaces `out` with exactly the colliders whose shape touches or intersects the sphere
  /// (mesh colliders: whose triangles do). Returns how many. Allocates only if `out` must grow.
  size_t OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out,
                       QueryTriggers triggers = QueryTriggers::kCollide) const;

  // ---- Diagnostics -----------------------------------------------------------------------------
  /// Sub-steps simulated since this world was created.
  int64_t stepCount() const;
  /// Heap allocations Bullet has made in this process since the first PhysicsWorld.
  static uint64_t BulletAllocationCount();

  /// The Bullet side, opaque outside engine/physics.
  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  friend class Collider;
  friend class Rigidbody;
  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  void RefreshCollider(Collider& collider);
  void AddBody(Rigidbody& body);
  void RemoveBody(Rigidbody& body);
  void RefreshBody(Rigidbody& body);

  std::unique_ptr<Impl> impl_;
};

/// The PhysicsWorld of `component`'s world, or nullptr after logging one warning per world that
/// names the component's object (for components that cannot work without one).
PhysicsWorld* FindPhysicsWorld(const Component& component);

}  // namespace cs
