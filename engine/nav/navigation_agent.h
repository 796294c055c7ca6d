#pragma once
// NavigationAgent: walks its object across a navigation mesh to a destination, avoiding the
// other agents of its crowd, and turns it to face where it goes.
//
// - Joining: while enabled, the agent belongs to the crowd of the surface whose mesh lies within
//   1 m of its object (the nearest, when several do). It looks again whenever a mesh is built,
//   cleared, enabled or disabled, and whenever something else moves its object. An agent with a
//   destination that finds no mesh logs one warning (once per agent) and stays still.
// - Leaving: on disable or destroy, and when moved off its mesh.
// - Moving: each frame, in the physics phase, by the scaled frame time. The agent writes its
//   object's world position (mesh height + baseOffset) only when it moved itself; anything else
//   may move the object in between (a tween, a push): the agent then carries on from there.
// - Settings (speed, acceleration, radius…) are public fields, read every frame: changes apply
//   at once.
// - isStopped: the agent halts where it is the next frame and holds that place; its path is
//   dropped and planned again when isStopped turns false. An agent that has no destination
//   holds its place too; others walk round it instead of pushing it.
// - Needs a NavigationSystem in the world (see navigation_system.h); without one it warns once.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace cs {

class NavigationSurface;
class NavigationSystem;
struct NavMeshRuntime;

class NavigationAgent : public Component {
 public:
  CS_COMPONENT(NavigationAgent)

  /// Top speed along the path. [Units: m/s] [Limit: >= 0] [Default: 3.5]
  float speed = 3.5f;
  /// How quickly it gets up to speed and brakes. [Units: m/s²] [Limit: >= 0] [Default: 8]
  float acceleration = 8.0f;
  /// How fast the object turns to face its motion; 0 keeps its facing. [Units: degrees/s]
  /// [Limit: >= 0] [Default: 120]
  float angularSpeed = 120.0f;
  /// The agent arrives (and brakes) this far from the destination. [Units: m] [Limit: >= 0]
  /// [Default: 0]
  float stoppingDistance = 0.0f;
  /// Other agents keep this far from its centre. [Units: m] [Limit: > 0] [Default: 0.5]
  float radius = 0.5f;
  /// Its height, for telling agents on different floors apart. [Units: m] [Limit: > 0]
  /// [Default: 2]
  float height = 2.0f;
  /// Height of the object's origin above the mesh. [Units: m] [Default: 0]
  float baseOffset = 0.0f;
  /// Holds the agent in place while true. [Default: false]
  bool isStopped = false;

  void DescribeFields(FieldVisitor& v) override;
  /// destination, isStopped, speed, remainingDistance, hasPath, onNavMesh.
  void DescribeState(FieldVisitor& v) override;

  /// Plans a path to the point of the mesh nearest to `target` (within 5 m); when that point
  /// cannot be reached, the agent goes as near as the mesh allows and arrives there. Calling it
  /// again with the same point (within 1 mm) keeps the current path. False when the agent is on no
  /// mesh or no mesh point is near `target` (each warned once per agent); a stopped agent keeps
  /// the destination for when it goes on and answers true.
  bool SetDestination(const Vec3& target);
  /// Forgets the destination; the agent stops where it is.
  void ResetPath();
  /// Moves the agent and its object to the mesh point nearest to `position` (within 1 m), on
  /// whichever surface that is, and re-plans towards its destination. False, and nothing moves,
  /// when no mesh is that close.
  bool Warp(const Vec3& position);

  /// The last point given to SetDestination.
  const Vec3& destination() const { return destination_; }
  bool hasDestination() const { return hasDestination_; }
  /// A path to the destination is planned and being followed (false once arrived).
  bool hasPath() const;
  /// A path is asked for and not yet planned.
  bool pathPending() const;
  /// Distance left along the path; the straight-line distance while none is followed; 0 without
  /// a destination. [Units: m]
  float remainingDistance() const { return remaining_; }
  /// Current world velocity; zero when stopped or off the mesh. [Units: m/s]
  const Vec3& velocity() const { return velocity_; }
  /// Reached the destination (within stoppingDistance) since it was last set.
  bool arrived() const { return arrived_; }
  /// The surface whose crowd it is in, or null.
  NavigationSurface* surface() const { return surface_; }
  bool isOnNavMesh() const { return surface_ != nullptr; }

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class NavigationSurface;
  friend class NavigationSystem;

  // ---- Membership ----
  enum class JoinResult { kJoined, kNoMesh, kCrowdFull };
  bool LookDue() const;
  void LookForMeshIfDue();
  JoinResult Join();
  JoinResult JoinSurface(NavigationSurface& surface, const Vec3& feet);
  void LeaveSurface();
  bool PlaceOnCurrent(const Vec3& feet);
  // ---- Crowd step ----
  void BeforeCrowdStep();
  void AfterCrowdStep(float dt);
  bool FollowMove(const Vec3& position);
  void Halt();
  void GoOn();
  bool RequestPath();
  float ArrivalDistance() const;
  void UpdateProgress();
  void Face(float dt);
  Vec3 Feet(const Vec3& position) const { return position - Vec3(0, baseOffset, 0); }
  NavMeshRuntime& runtime() const;
  // Warns (once) when the agent wants to move but found no mesh.
  void WarnIfNoMesh(JoinResult result);

  NavigationSystem* system_ = nullptr;
  NavigationSurface* surface_ = nullptr;
  int slot_ = -1;

  Vec3 destination_{0};
  Vec3 target_{0};         // destination snapped onto the mesh, once a path was asked for
  Vec3 plannedTarget_{0};  // target_ when the path was last planned from scratch
  bool hasDestination_ = false;
  bool hasTarget_ = false;
  bool pathRequested_ = false;  // the crowd has a move request towards target_
  bool destinationAccepted_ = false;
  bool arrived_ = false;
  bool halted_ = false;  // isStopped as last applied to the crowd
  Vec3 hold_{0};         // where a halted agent stays

  Vec3 lastSeen_{0};  // object position after our last write: anything else means it was moved
  Vec3 lastMeshPosition_{0};
  Vec3 velocity_{0};
  float remaining_ = 0;

  // Facing reads the rotation back as angles every frame, and on most frames the agent has not
  // turned: the angles are a function of the rotation's bits alone, so the last ones are reused
  // while those bits are the same.
  Quat facedRotation_{1, 0, 0, 0};
  Vec3 facedEuler_{0};
  bool facedKnown_ = false;

  uint32_t lookedGeneration_ = 0;  // mesh generation and object position at the last failed look
  Vec3 lookedFrom_{0};
  bool lookedOnce_ = false;

  bool warnedNoSystem_ = false;
  bool warnedOffMesh_ = false;
  bool warnedUnreachable_ = false;
  bool warnedCrowdFull_ = false;
};

}  // namespace cs
