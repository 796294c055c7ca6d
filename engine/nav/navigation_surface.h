#pragma once
// NavigationSurface: builds, at run time, the navigation mesh of the floor under its object, and
// runs the crowd of agents that walk on it.
//
// - Geometry: every MeshRenderer mesh in the object's active subtree, in world space, is floor
//   where its slope is at most maxSlope. Subtrees carrying a NavigationAgent or a
//   NavigationObstacle are not floor; every obstacle of the world that overlaps the floor is
//   carved out of it (see navigation_obstacle.h). The floor shrinks by agentRadius along walls,
//   drops and obstacles.
// - BuildNavMesh() may be called at any time (a stage rebuilds its floor when it starts); the
//   build is synchronous, 1 to 2 ms for a stage floor on a desktop core. Agents standing on the old
//   mesh move to the new one and re-plan their paths.
// - A build that fails logs one error line naming this object and the cause, and leaves the
//   surface without a mesh: its agents stand still.
// - One mesh and one crowd per surface; several surfaces coexist and each agent belongs to the
//   surface whose mesh it stands on.
// - Needs a NavigationSystem in the world for its agents to move (see navigation_system.h).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace cs {

class NavigationSystem;
struct NavMeshRuntime;

class NavigationSurface : public Component {
 public:
  CS_COMPONENT(NavigationSurface)
  NavigationSurface();
  ~NavigationSurface() override;

  /// Radius the mesh is carved for: walkable area keeps this far from walls, drops and obstacles.
  /// [Units: m] [Limit: >= 0] [Default: 0.5]
  float agentRadius = 0.5f;
  /// Clearance an agent needs above the floor. [Units: m] [Limit: > 0] [Default: 2]
  float agentHeight = 2.0f;
  /// Highest step an agent walks up or down. [Units: m] [Limit: >= 0] [Default: 0.4]
  float maxClimb = 0.4f;
  /// Steepest walkable slope. [Units: degrees] [Limit: 0..90] [Default: 45]
  float maxSlope = 45.0f;
  /// Horizontal voxel size: smaller is finer and slower to build. [Units: m] [Limit: > 0]
  /// [Default: 0.3]
  float cellSize = 0.3f;
  /// Vertical voxel size. [Units: m] [Limit: > 0] [Default: 0.1]
  float cellHeight = 0.1f;
  /// Agents the crowd holds at once; more are refused with a warning. [Limit: >= 1] [Default: 32]
  int32_t maxAgents = 32;
  /// Builds on the surface's first frame. Leave off when game code builds it (a stage does).
  /// [Default: false]
  bool buildOnStart = false;

  void DescribeFields(FieldVisitor& v) override;
  /// built, polygonCount, agentCount.
  void DescribeState(FieldVisitor& v) override;

  /// Rebuilds the mesh from the current scene. True when it has at least one polygon; on failure
  /// one error line is logged and the surface has no mesh.
  bool BuildNavMesh();
  /// Why this floor cannot carry a navigation mesh (too thin, not finite, far too large…), or ""
  /// when it can; nothing is built. Counts the objects under this one that are active
  /// themselves, so it also checks a floor inside a template held inactive (level checks).
  std::string CheckFloor() const;
  /// Drops the mesh; agents on it stand still until it is built again.
  void ClearNavMesh();

  bool built() const { return runtime_ != nullptr; }
  /// Polygons of the mesh; 0 when not built.
  int polygonCount() const;
  /// Agents in this surface's crowd now.
  int agentCount() const;

  /// The point of the mesh nearest to `point` within the box of `halfExtents` around it. False
  /// when not built or nothing is that close. [Units: m]
  bool SamplePosition(const Vec3& point, const Vec3& halfExtents, Vec3& nearest) const;
  /// Corners of the shortest path from `from` to `to` (each snapped to the mesh within 1 m),
  /// start and end included, into `corners`. False when an end is off the mesh (`corners` empty)
  /// or `to` cannot be reached (`corners` leads as close as the mesh allows).
  bool CalculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const;

  /// Detour's side of the mesh, for NavigationAgent; null when not built.
  NavMeshRuntime* runtime() const { return runtime_.get(); }

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFirstFrame() override;

 private:
  friend class NavigationSystem;

  // Pushes settings, steps the crowd, writes transforms.
  void StepCrowd(float dt);
  // Takes every agent off this crowd; they are appended to `out` when given.
  void DetachAgents(std::vector<class NavigationAgent*>* out);

  std::unique_ptr<NavMeshRuntime> runtime_;
  NavigationSystem* system_ = nullptr;
  bool warnedNoSystem_ = false;
};

}  // namespace cs
