#include "engine/nav/navigation_agent.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_runtime.h"
#include "engine/nav/navigation_surface.h"
#include "engine/nav/navigation_system.h"

namespace cs {
namespace {

// How far from its object an agent looks for a mesh to stand on. [Units: m]
constexpr Vec3 kPlacementExtents{1.0f, 1.0f, 1.0f};
// How far from a destination the mesh point it heads for may be. [Units: m]
constexpr Vec3 kDestinationExtents{5.0f, 5.0f, 5.0f};
// A destination this close to the current one keeps the current path. [Units: m]
constexpr float kSameDestination = 1e-3f;
// Moves of the object smaller than this are rounding, not someone moving it. [Units: m]
constexpr float kMovedTolerance = 1e-4f;
// Closer than this to the end of its path counts as arrived, whatever stoppingDistance says:
// steering converges on the end point but never quite lands on it. [Units: m]
constexpr float kArrivalTolerance = 0.05f;
// Farthest a destination may slide from where its path was planned before it is planned again.
// [Units: m]
constexpr float kMaxSlide = 1.0f;
// Cap on the speed limit raised inside Detour's slow-down zone (see BrakingSpeedLimit).
constexpr float kMaxBrakeBoost = 8.0f;

constexpr unsigned char kUpdateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE |
                                       DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;

float Distance2(const Vec3& a, const Vec3& b) {
  const Vec3 d = a - b;
  return glm::dot(d, d);
}

bool OnLastLeg(const dtCrowdAgent& ag) {
  return ag.ncorners > 0 && (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END);
}

// Path length left: through the corners Detour steers by, then straight on to the corridor's
// end when the corners stop short of it.
float DistanceAlongCorners(const dtCrowdAgent& ag) {
  Vec3 prev = ToVec3(ag.npos);
  float d = 0;
  for (int i = 0; i < ag.ncorners; ++i) {
    const Vec3 c = ToVec3(&ag.cornerVerts[i * 3]);
    d += glm::distance(prev, c);
    prev = c;
  }
  if (!OnLastLeg(ag)) d += glm::distance(prev, ToVec3(ag.corridor.getTarget()));
  return d;
}

// dtCrowd::resetMoveTarget keeps the last desired velocity, and an agent without a target is
// not steered again, so it would drift on at that velocity for ever: clear it as well. The
// agent then brakes at its acceleration.
void ClearMoveTarget(dtCrowd& crowd, int slot) {
  crowd.resetMoveTarget(slot);
  dtVset(crowd.getEditableAgent(slot)->dvel, 0, 0, 0);
}

// The speed limit to hand Detour on the last leg of a path, so that the agent comes to rest at
// `stop` from the end, braking like a car rather than the way Detour does alone: it scales the
// speed by the distance left over the last two radii, so a slow agent crawls its last metre
// for seconds. Outside that zone the limit is the braking speed itself; inside it, raised to
// undo Detour's scaling (capped, since Detour also samples avoidance velocities up to it).
float BrakingSpeedLimit(const dtCrowdAgent& ag, const dtCrowdAgentParams& p, float stop) {
  const float d = dtVdist2D(ag.npos, &ag.cornerVerts[(ag.ncorners - 1) * 3]);
  if (p.maxSpeed <= 0 || d < 1e-4f) return p.maxSpeed;
  // Planned at half the acceleration: Detour follows a change of speed a frame late, and a
  // profile that needs all of it leaves the agent too fast at the end.
  const float room = std::max(d - stop, 0.0f);
  const float braking = p.maxAcceleration > 0
                            ? std::min(p.maxSpeed, std::sqrt(p.maxAcceleration * room))
                            : p.maxSpeed;
  const float zone = p.radius * 2;
  if (d >= zone) return braking;
  return std::min(braking * zone / d, p.maxSpeed * kMaxBrakeBoost);
}

// Puts a crowd agent at `p` afresh, as dtCrowd::addAgent does, keeping its slot.
void ResetCrowdAgent(dtCrowdAgent& ag, dtPolyRef ref, const Vec3& p) {
  ag.corridor.reset(ref, &p.x);
  ag.boundary.reset();
  ag.topologyOptTime = 0;
  ag.targetReplanTime = 0;
  ag.nneis = 0;
  ag.ncorners = 0;
  dtVset(ag.dvel, 0, 0, 0);
  dtVset(ag.nvel, 0, 0, 0);
  dtVset(ag.vel, 0, 0, 0);
  dtVcopy(ag.npos, &p.x);
  ag.desiredSpeed = 0;
  ag.state = DT_CROWDAGENT_STATE_WALKING;
  ag.targetState = DT_CROWDAGENT_TARGET_NONE;
}

}  // namespace

void NavigationAgent::DescribeFields(FieldVisitor& v) {
  Field(v, "speed", speed);
  Field(v, "acceleration", acceleration);
  Field(v, "angularSpeed", angularSpeed);
  Field(v, "stoppingDistance", stoppingDistance);
  Field(v, "radius", radius);
  Field(v, "height", height);
  Field(v, "baseOffset", baseOffset);
  Field(v, "isStopped", isStopped);
}

void NavigationAgent::DescribeState(FieldVisitor& v) {
  Vec3 dest = destination_;
  bool stopped = isStopped;
  float currentSpeed = speed;
  float remaining = remaining_;
  bool path = hasPath();
  bool onMesh = isOnNavMesh();
  Field(v, "destination", dest);
  Field(v, "isStopped", stopped);
  Field(v, "speed", currentSpeed);
  Field(v, "remainingDistance", remaining);
  Field(v, "hasPath", path);
  Field(v, "onNavMesh", onMesh);
}

// ---- Public operations ---------------------------------------------------------------------

bool NavigationAgent::SetDestination(const Vec3& target) {
  if (hasDestination_ && Distance2(target, destination_) <= kSameDestination * kSameDestination &&
      (surface_ || !LookDue()))
    return destinationAccepted_;
  destination_ = target;
  hasDestination_ = true;
  destinationAccepted_ = false;
  if (!surface_) {
    arrived_ = hasTarget_ = false;
    // Joining plans the path itself.
    if (system_ && LookDue()) WarnIfNoMesh(Join());
    if (!surface_) remaining_ = glm::distance(transform().position(), target);
    return destinationAccepted_;
  }
  if (isStopped) {
    // Planned when the agent goes on.
    arrived_ = pathRequested_ = false;
    return destinationAccepted_ = true;
  }
  return RequestPath();
}

void NavigationAgent::ResetPath() {
  hasDestination_ = hasTarget_ = pathRequested_ = arrived_ = false;
  remaining_ = 0;
  if (surface_ && !halted_) {
    dtCrowdAgent& ag = *runtime().crowd->getEditableAgent(slot_);
    ClearMoveTarget(*runtime().crowd, slot_);
    dtVset(ag.nvel, 0, 0, 0);
    dtVset(ag.vel, 0, 0, 0);
    hold_ = ToVec3(ag.npos);
    velocity_ = Vec3(0);
  }
}

bool NavigationAgent::Warp(const Vec3& position) {
  if (!system_) return false;
  Vec3 feet;
  NavigationSurface* s = system_->FindSurface(Feet(position), kPlacementExtents, &feet);
  if (!s) return false;
  if (s == surface_) {
    if (!PlaceOnCurrent(feet)) return false;
  } else {
    LeaveSurface();
    if (JoinSurface(*s, feet) != JoinResult::kJoined) return false;
  }
  transform().SetPosition(feet + Vec3(0, baseOffset, 0));
  lastSeen_ = transform().position();
  return true;
}

bool NavigationAgent::hasPath() const {
  return surface_ && pathRequested_ && !halted_ &&
         runtime().crowd->getAgent(slot_)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

bool NavigationAgent::pathPending() const {
  if (!surface_ || !pathRequested_ || halted_) return false;
  const unsigned char state = runtime().crowd->getAgent(slot_)->targetState;
  return state == DT_CROWDAGENT_TARGET_REQUESTING ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// ---- Hooks ---------------------------------------------------------------------------------

void NavigationAgent::OnEnabled() {
  system_ = world().GetSystem<NavigationSystem>();
  if (!system_) {
    if (!warnedNoSystem_)
      log::Warn("NAV: [{}] no NavigationSystem in the world; this agent stays still",
                object().Path());
    warnedNoSystem_ = true;
    return;
  }
  system_->Add(*this);
  lookedOnce_ = false;
}

void NavigationAgent::OnDisabled() {
  LeaveSurface();
  if (system_) system_->Remove(*this);
  system_ = nullptr;
}

// ---- Membership ----------------------------------------------------------------------------

NavMeshRuntime& NavigationAgent::runtime() const {
  return *surface_->runtime();
}

bool NavigationAgent::LookDue() const {
  if (!system_) return false;
  return !lookedOnce_ || lookedGeneration_ != system_->meshGeneration() ||
         Distance2(transform().position(), lookedFrom_) > kMovedTolerance * kMovedTolerance;
}

void NavigationAgent::LookForMeshIfDue() {
  if (surface_ || !LookDue()) return;
  const JoinResult result = Join();
  if (hasDestination_) WarnIfNoMesh(result);
}

NavigationAgent::JoinResult NavigationAgent::Join() {
  if (!system_) return JoinResult::kNoMesh;
  lookedOnce_ = true;
  lookedGeneration_ = system_->meshGeneration();
  lookedFrom_ = transform().position();
  Vec3 feet;
  NavigationSurface* s = system_->FindSurface(Feet(lookedFrom_), kPlacementExtents, &feet);
  return s ? JoinSurface(*s, feet) : JoinResult::kNoMesh;
}

NavigationAgent::JoinResult NavigationAgent::JoinSurface(NavigationSurface& s, const Vec3& feet) {
  NavMeshRuntime& rt = *s.runtime();
  dtCrowdAgentParams params{};
  params.radius = std::max(radius, 0.01f);
  params.height = std::max(height, 0.01f);
  const int slot = rt.crowd->addAgent(&feet.x, &params);
  if (slot < 0) {
    if (!warnedCrowdFull_)
      log::Warn("NAV: [{}] the crowd of '{}' is full (maxAgents {}); this agent stays still",
                object().Path(), s.object().Path(), rt.slots.size());
    warnedCrowdFull_ = true;
    return JoinResult::kCrowdFull;
  }
  rt.slots[static_cast<size_t>(slot)] = this;
  surface_ = &s;
  slot_ = slot;
  warnedOffMesh_ = false;
  lastSeen_ = transform().position();
  lastMeshPosition_ = hold_ = ToVec3(rt.crowd->getAgent(slot)->npos);
  halted_ = false;
  pathRequested_ = false;
  if (isStopped)
    Halt();
  else if (hasDestination_)
    RequestPath();
  return JoinResult::kJoined;
}

void NavigationAgent::LeaveSurface() {
  if (!surface_) return;
  if (NavMeshRuntime* rt = surface_->runtime()) {
    rt->crowd->removeAgent(slot_);
    rt->slots[static_cast<size_t>(slot_)] = nullptr;
  }
  surface_ = nullptr;
  slot_ = -1;
  pathRequested_ = false;
  velocity_ = Vec3(0);
  // Look for another mesh at the next step, even if nothing else changes.
  lookedOnce_ = false;
}

bool NavigationAgent::PlaceOnCurrent(const Vec3& feet) {
  NavMeshRuntime& rt = runtime();
  Vec3 p;
  const dtPolyRef ref = rt.FindNearest(feet, kPlacementExtents, p);
  if (!ref) return false;
  ResetCrowdAgent(*rt.crowd->getEditableAgent(slot_), ref, p);
  lastMeshPosition_ = hold_ = p;
  velocity_ = Vec3(0);
  pathRequested_ = false;
  if (!isStopped && hasDestination_) RequestPath();
  return true;
}

void NavigationAgent::WarnIfNoMesh(JoinResult result) {
  if (result != JoinResult::kNoMesh || warnedOffMesh_) return;
  warnedOffMesh_ = true;
  const Vec3 p = transform().position();
  log::Warn(
      "NAV: [{}] agent at ({:.2f}, {:.2f}, {:.2f}) is on no navigation mesh (none within "
      "{} m, or none built); it stays still",
      object().Path(), p.x, p.y, p.z, kPlacementExtents.x);
}

// ---- Crowd step ----------------------------------------------------------------------------

void NavigationAgent::BeforeCrowdStep() {
  const Vec3 position = transform().position();
  if (Distance2(position, lastSeen_) > kMovedTolerance * kMovedTolerance && !FollowMove(position))
    return;
  NavMeshRuntime& rt = runtime();
  const dtCrowdAgent& ag = *rt.crowd->getAgent(slot_);
  dtCrowdAgentParams p{};
  p.radius = std::max(radius, 0.01f);
  p.height = std::max(height, 0.01f);
  p.maxAcceleration = std::max(acceleration, 0.0f);
  p.maxSpeed = std::max(speed, 0.0f);
  p.collisionQueryRange = p.radius * rt.tuning.queryRangeRadii;
  p.obstacleAvoidanceType = rt.tuning.avoidanceType;
  p.pathOptimizationRange = p.radius * 30;
  p.updateFlags = kUpdateFlags;
  p.userData = this;
  if (pathRequested_ && OnLastLeg(ag)) p.maxSpeed = BrakingSpeedLimit(ag, p, stoppingDistance);
  rt.crowd->updateAgentParameters(slot_, &p);
  if (isStopped && !halted_) Halt();
  if (!isStopped && halted_) GoOn();
}

bool NavigationAgent::FollowMove(const Vec3& position) {
  lastSeen_ = position;
  if (PlaceOnCurrent(Feet(position))) return true;
  // Moved off this mesh: maybe onto another one.
  LeaveSurface();
  const JoinResult result = Join();
  if (hasDestination_ && !isStopped) WarnIfNoMesh(result);
  return false;
}

void NavigationAgent::Halt() {
  NavMeshRuntime& rt = runtime();
  dtCrowdAgent& ag = *rt.crowd->getEditableAgent(slot_);
  ClearMoveTarget(*rt.crowd, slot_);
  dtVset(ag.nvel, 0, 0, 0);
  dtVset(ag.vel, 0, 0, 0);
  hold_ = ToVec3(ag.npos);
  velocity_ = Vec3(0);
  pathRequested_ = false;
  halted_ = true;
}

void NavigationAgent::GoOn() {
  halted_ = false;
  if (hasDestination_) RequestPath();
}

bool NavigationAgent::RequestPath() {
  NavMeshRuntime& rt = runtime();
  Vec3 snapped;
  const dtPolyRef ref = rt.FindNearest(destination_, kDestinationExtents, snapped);
  if (!ref) {
    if (!warnedUnreachable_)
      log::Warn(
          "NAV: [{}] destination ({:.2f}, {:.2f}, {:.2f}) is more than {} m from the "
          "navigation mesh of '{}'; the agent stays where it is",
          object().Path(), destination_.x, destination_.y, destination_.z, kDestinationExtents.x,
          surface_->object().Path());
    warnedUnreachable_ = true;
    ClearMoveTarget(*rt.crowd, slot_);
    pathRequested_ = false;
    return destinationAccepted_ = false;
  }
  target_ = snapped;
  hasTarget_ = true;
  destinationAccepted_ = true;
  dtCrowdAgent& ag = *rt.crowd->getEditableAgent(slot_);
  // Arrived, and the new end point is still within reach: nothing to walk.
  if (arrived_ && glm::distance(ToVec3(ag.npos), snapped) <= ArrivalDistance()) return true;
  arrived_ = false;
  // An end point that slid a little (a walking player) drags the end of the corridor along the
  // mesh instead of planning afresh: a new plan also throws away the agent's local boundary,
  // which costs more than the rest of its step.
  if (pathRequested_ && ag.targetState == DT_CROWDAGENT_TARGET_VALID &&
      glm::distance(snapped, plannedTarget_) < kMaxSlide &&
      ag.corridor.moveTargetPosition(&snapped.x, rt.query.get(), &rt.filter) &&
      dtVdist2DSqr(ag.corridor.getTarget(), &snapped.x) < 1e-6f) {
    dtVcopy(ag.targetPos, ag.corridor.getTarget());
    ag.targetRef = ag.corridor.getLastPoly();
    return true;
  }
  rt.crowd->requestMoveTarget(slot_, ref, &snapped.x);
  plannedTarget_ = snapped;
  pathRequested_ = true;
  return true;
}

float NavigationAgent::ArrivalDistance() const {
  return std::max(stoppingDistance, kArrivalTolerance);
}

void NavigationAgent::AfterCrowdStep(float dt) {
  NavMeshRuntime& rt = runtime();
  dtCrowdAgent& ag = *rt.crowd->getEditableAgent(slot_);
  if (ag.state == DT_CROWDAGENT_STATE_INVALID) {
    LeaveSurface();
    return;
  }
  if (halted_ || !hasDestination_) {
    // Others may have pushed it while resolving their collisions; a stopped agent holds, and so
    // does one that was never sent anywhere (enemies waiting in formation do not shuffle).
    if (Distance2(ToVec3(ag.npos), hold_) > 1e-10f) {
      ag.corridor.movePosition(&hold_.x, rt.query.get(), &rt.filter);
      dtVcopy(ag.npos, ag.corridor.getPos());
    }
    velocity_ = Vec3(0);
    UpdateProgress();
    return;
  }
  velocity_ = ToVec3(ag.vel);
  const Vec3 meshPosition = ToVec3(ag.npos);
  if (Distance2(meshPosition, lastMeshPosition_) > 1e-12f) {
    transform().SetPosition(meshPosition + Vec3(0, baseOffset, 0));
    lastSeen_ = transform().position();
    lastMeshPosition_ = meshPosition;
  }
  Face(dt);
  UpdateProgress();
}

void NavigationAgent::UpdateProgress() {
  if (!hasDestination_) {
    remaining_ = 0;
    return;
  }
  const dtCrowdAgent& ag = *runtime().crowd->getAgent(slot_);
  const Vec3 at = ToVec3(ag.npos);
  if (!pathRequested_ || ag.targetState != DT_CROWDAGENT_TARGET_VALID) {
    remaining_ = glm::distance(at, hasTarget_ ? target_ : destination_);
    return;
  }
  remaining_ = DistanceAlongCorners(ag);
  if ((ag.ncorners == 0 || OnLastLeg(ag)) && remaining_ <= ArrivalDistance()) {
    arrived_ = true;
    pathRequested_ = false;
    ClearMoveTarget(*runtime().crowd, slot_);
  }
}

void NavigationAgent::Face(float dt) {
  if (angularSpeed <= 0 || dt <= 0) return;
  const Vec2 flat(velocity_.x, velocity_.z);
  if (glm::dot(flat, flat) < 1e-4f) return;
  Transform& t = transform();
  const Quat& rotation = t.rotation();
  if (!facedKnown_ || std::memcmp(&rotation, &facedRotation_, sizeof(Quat)) != 0) {
    facedRotation_ = rotation;
    facedEuler_ = EulerFromQuat(rotation);
    facedKnown_ = true;
  }
  Vec3 euler = facedEuler_;
  const float want = glm::degrees(std::atan2(flat.x, flat.y));
  const float turn = DeltaAngle(euler.y, want);
  if (std::abs(turn) < 1e-3f) return;
  const float step = angularSpeed * dt;
  euler.y += std::clamp(turn, -step, step);
  t.SetEulerAngles(euler);
}

}  // namespace cs
