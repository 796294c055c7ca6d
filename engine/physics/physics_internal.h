#pragma once
// Private to engine/physics: the Bullet objects behind PhysicsWorld and the bookkeeping that ties
// them to components. Nothing outside this folder includes it (Bullet's headers stay private).
//
// Sections: conversions · Bullet object subclass and shapes · slots · pair tracking · Impl.

// Bullet's btBoxShape::getPlane trips GCC's uninitialised-use analysis when its vtable is
// emitted here (we derive from it); the warning is about Bullet's code, not ours.
#if defined(__clang__)
#include <btBulletDynamicsCommon.h>
#else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop
#endif

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/physics/physics_world.h"

namespace cs {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

namespace physics {

// ---- Conversions -------------------------------------------------------------------------------

inline btVector3 ToBt(const Vec3& v) {
  return {v.x, v.y, v.z};
}
inline Vec3 ToVec(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quat& q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat ToQuat(const btQuaternion& q) {
  return {q.w(), q.x(), q.y(), q.z()};
}

/// World pose (no scale) of a transform, moved to `center` in its local space, and the
/// transform's world scale (absolute values), both read off its world matrix.
struct Placement {
  btTransform pose;
  Vec3 scale{1};
};
Placement PlacementOf(const Transform& transform, const Vec3& center);

// ---- Bullet objects ----------------------------------------------------------------------------

/// Every collision object in our Bullet world is one of these, so that the dispatcher's filter
/// reads our bookkeeping without a lookup.
struct PhysicsObject : btRigidBody {
  explicit PhysicsObject(const btRigidBodyConstructionInfo& info) : btRigidBody(info) {}
  int32_t collider = -1;  ///< collider slot of an own-shape collider, else -1
  int32_t body = -1;      ///< body slot when this is a Rigidbody's object, else -1
  uint32_t group = 0;     ///< objects of one group never touch (one body, or one scene object)
  bool dynamic = false;   ///< a simulated (non-kinematic) body
  bool moving = false;    ///< moved by its transform in the current sub-step
  bool fresh = false;     ///< added since the last sub-step
  bool awake = false;     ///< a simulated body awake when the current sub-step began
};

/// Whether Bullet looks at the pair in this sub-step (see Dispatcher); a pair it skips keeps its
/// contact state.
bool Evaluated(const PhysicsObject& a, const PhysicsObject& b);

/// Skips the narrow phase for pairs that cannot change (neither side moved nor is simulated:
/// their last contact state still holds) and for pairs inside one group.
class Dispatcher final : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
  /// Room for `manifolds` contact manifolds before the list grows.
  void Reserve(int manifolds) { m_manifoldsPtr.reserve(manifolds); }
};

/// Bullet's solver grows its per-step arrays to exactly what each new peak of contacts needs,
/// which allocates during play; this one starts them large enough for a busy stage.
class Solver final : public btSequentialImpulseConstraintSolver {
 public:
  Solver();
};

/// Shapes that can be resized in place, so that a scale tween allocates nothing.
struct BoxShape final : btBoxShape {
  BoxShape() : btBoxShape(btVector3(0.5f, 0.5f, 0.5f)) {}
  void Resize(const btVector3& halfExtents);
};
struct CapsuleShape final : btCapsuleShape {
  explicit CapsuleShape(int upAxis);
  void Resize(btScalar radius, btScalar halfCylinder);
};

/// Triangles copied from a Mesh, and the Bullet shapes that read them.
struct MeshData {
  std::vector<btScalar> vertices;  // x, y, z per vertex
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> array;
  std::unique_ptr<btBvhTriangleMeshShape> bvh;
};

// ---- Slots ---------------------------------------------------------------------------------

struct ColliderSlot {
  Collider* collider = nullptr;  // nullptr: free slot
  uint32_t generation = 0;       // bumped whenever the slot is freed
  int32_t body = -1;             // the body it belongs to, -1 when static
  bool child = false;            // part of the body's shape (else an own object)
  bool trigger = false;
  bool pending = false;         // own object: its target pose is not reached yet
  bool followerMoved = false;   // follower: its pose on the body changed this frame
  bool followerPlaced = false;  // follower: placed in an earlier sub-step of this frame
  // Declared in the order they may be destroyed in reverse: the object uses the shape, the shape
  // reads the mesh data.
  std::unique_ptr<MeshData> mesh;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<PhysicsObject> object;  // own object (static, trigger, follower), else null
  Mat4 matrix{0};                         // the transform's localToWorld when last read
  uint32_t changes = 0;  // the transform's changeCount when `matrix` was read (0: not read)
  btTransform target = btTransform::getIdentity();  // where the transform wants it
  btTransform offset = btTransform::getIdentity();  // pose in the body's frame (child, follower)
  bool offsetStale = false;  // follower: `offset` is still to be worked out from `target`
  Vec3 scale{1};             // world scale the shape was sized for
  float sweepAbove = 0;      // moves longer than this in one sub-step are swept [Units: m]
};

struct BodySlot {
  Rigidbody* rigidbody = nullptr;  // nullptr: free slot
  uint32_t generation = 0;
  bool kinematic = false;
  bool pending = false;                       // kinematic: target pose not reached yet
  uint8_t freeze = 0;                         // Freeze bits
  std::unique_ptr<btCompoundShape> compound;  // used with 0 or 2+ solid colliders
  std::unique_ptr<PhysicsObject> object;
  std::vector<int32_t> children;   // solid collider slots, in compound child order
  std::vector<int32_t> followers;  // own-object collider slots that ride on this body
  btTransform frame = btTransform::getIdentity();  // body pose relative to the object's pose
  Mat4 matrix{0};                                  // the transform's localToWorld when last read
  uint32_t changes = 0;  // the transform's changeCount when `matrix` was read (0: not read)
  Vec3 scale{1};         // world scale the shapes were sized for
  btTransform target = btTransform::getIdentity();
  btTransform written = btTransform::getIdentity();  // pose last written to the transform
  // The body's pose as its transform gave it when last read (for its riders' places on it);
  // not known after a write-back, until a rider asks.
  btTransform transformPose = btTransform::getIdentity();
  bool transformPoseKnown = false;
  btVector3 heldPosition{0, 0, 0};  // frozen coordinates hold these values
  btQuaternion heldRotation = btQuaternion::getIdentity();
};

// ---- Pair tracking -----------------------------------------------------------------------------

/// A pair of collider slots touching in one sub-step; a < b.
struct Touch {
  uint64_t key;
  int32_t a, b;
  Vec3 point;
  Vec3 normal;  // pointing towards a
  float distance;
};

/// A pair known to touch.
struct Pair {
  uint64_t key;
  int32_t a, b;
  bool trigger;
  uint32_t enteredFrame;
  Vec3 point;
  Vec3 normal;  // pointing towards a
};

enum class EventKind : uint8_t { kEnter, kStay, kExit };

struct Event {
  EventKind kind;
  bool trigger;
  int32_t a, b;
  uint32_t generationA, generationB;
  Vec3 point;
  Vec3 normal;  // pointing towards a
};

inline uint64_t PairKey(int32_t a, int32_t b) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

}  // namespace physics

// ---- Impl
// ----------------------------------------------------------------------------------------

struct PhysicsWorld::Impl {
  Impl();
  ~Impl();

  // Bullet, in construction order.
  std::unique_ptr<btDefaultCollisionConfiguration> configuration;
  std::unique_ptr<physics::Dispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<physics::Solver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics;

  PhysicsWorld* owner = nullptr;
  World* world = nullptr;
  bool shutDown = false;
  btVector3 gravity{0, -9.81f, 0};
  double accumulator = 0;  // scaled seconds not simulated yet
  int64_t steps = 0;
  uint32_t frame = 0;  // frames run, stamps pairs entered in the current frame
  // Room in Bullet's pair table and manifold list (see ReserveForObjects): at least this much,
  // and this many per collision object, half of it used at most (each object overlaps the
  // ground and its neighbours; a crowd around the player, a few more). About 50 bytes a pair.
  static constexpr int kMinPairRoom = 256;
  static constexpr int kPairRoomPerObject = 16;
  int pairRoom = 0;
  bool rayStackReady = false;  // the broadphase's stack for ray tests has been sized

  std::vector<physics::ColliderSlot> colliders;
  std::vector<int32_t> freeColliders;
  std::vector<physics::BodySlot> bodies;
  std::vector<int32_t> freeBodies;

  // Per-frame and per-step scratch, reused so that the steady state allocates nothing.
  std::vector<int32_t> movers;                 // collider slots with a pending move
  std::vector<int32_t> movingBodies;           // kinematic body slots with a pending move
  std::vector<physics::PhysicsObject*> moved;  // flagged `moving` in this sub-step
  std::vector<btTransform> movedFrom;          // their poses before this sub-step
  std::vector<physics::PhysicsObject*> fresh;  // added since the last sub-step
  std::vector<int32_t> orphans;                // colliders of a body being removed
  std::vector<physics::Touch> touches;
  std::vector<physics::Pair> pairs, nextPairs;  // sorted by key
  std::vector<physics::Event> events;
  std::vector<Collider*> scratchColliders;

  // ---- Registration (physics_world.cpp) ----
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void RefreshCollider(Collider& c);
  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb);
  void RefreshBody(Rigidbody& rb);
  void Clear();
  int32_t NearestBody(const Collider& c) const;
  void InsertObject(physics::PhysicsObject& o, bool isFresh);
  void RemoveObject(physics::PhysicsObject& o);
  bool AttachCollider(int32_t slot);
  void DetachCollider(int32_t slot);
  void FreeCollider(int32_t slot);
  void RebuildBodyShape(int32_t body);
  void ApplyBodySettings(int32_t body);
  void UpdateMass(int32_t body);

  // ---- Shapes (physics_shapes.cpp) ----
  /// Builds the slot's shape for its collider at `scale`; false when there is nothing to build.
  bool BuildShape(physics::ColliderSlot& s, const Vec3& scale);
  /// Resizes the slot's shape for a new scale or new collider sizes (same kind of shape).
  void ResizeShape(physics::ColliderSlot& s, const Vec3& scale);

  // ---- Stepping (physics_world.cpp) ----
  void Frame();
  void ReserveForObjects();
  void SyncFromTransforms();
  void SyncBody(int32_t body);
  void PlaceMovers(float alpha);
  btTransform FollowerPose(physics::BodySlot& b, physics::ColliderSlot& s);
  void KeepInMovingTree(physics::PhysicsObject& o);
  void MoveObject(physics::PhysicsObject& o, const btTransform& to);
  void SettleMovers();
  void HoldFrozenAxes();
  void NoteAwakeBodies();
  void WriteBack();
  btTransform ObjectPoseOf(const physics::BodySlot& b) const;

  // ---- Contacts (physics_contacts.cpp) ----
  void CollectTouches();
  void SweepMoved();
  void AddTouch(int32_t a, int32_t b, const btVector3& point, const btVector3& normalTowardsA,
                float distance);
  void UpdatePairs();
  void AppendStays();
  void Dispatch();
  void DropPairsOf(int32_t slot);
  int32_t SlotOf(const btCollisionObject* o, int childIndex) const;
  bool IsCompound(const btCollisionObject* o) const;
  /// The Bullet object that carries a collider slot's shape (its own, or its body's).
  const physics::PhysicsObject& ObjectOfSlot(int32_t slot) const;

  // ---- Queries (physics_queries.cpp) ----
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
               QueryTriggers triggers) const;
  size_t OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out,
                       QueryTriggers triggers) const;
};

}  // namespace cs
