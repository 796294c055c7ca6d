#pragma once
// The Detour side of one built surface: its mesh, a query object and its crowd (private to
// engine/nav; NavigationSurface owns one per successful build).
//
// - Crowd slots map to agents one to one (`slots[i]` is the agent in crowd slot i, or null), so
//   an agent leaving during a crowd walk only clears its own slot.
// - Everything is allocated here, at build time; stepping the crowd allocates nothing.

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/nav/nav_mesh_builder.h"

namespace cs {

class NavigationAgent;

/// How a crowd steers for its size. A stage's handful of enemies gets the full settings; a crowd
/// far beyond any authored stage trades a little steering detail for a cost per agent that stays
/// flat as the crowd grows: in a dense crowd every agent has more neighbours in range, so a fixed
/// query range and sampling pattern would make each agent dearer the more there are.
struct CrowdTuning {
  /// Neighbours and wall segments are looked for this far, in agent radii. [Limit: > 0]
  float queryRangeRadii = 8;
  /// Detour's obstacle-avoidance parameter set (see NavMeshRuntime::Create).
  unsigned char avoidanceType = 0;
};

/// The tuning for a crowd of `agents` agents. Up to kFullCrowdTuning agents it is the default,
/// so that authored stages steer exactly as they always have.
CrowdTuning TuningFor(int agents);
/// Largest crowd steered with the full settings.
inline constexpr int kFullCrowdTuning = 24;

struct NavMeshRuntime {
  struct Free {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
  };

  std::unique_ptr<dtNavMesh, Free> mesh;
  std::unique_ptr<dtNavMeshQuery, Free> query;
  std::unique_ptr<dtCrowd, Free> crowd;
  dtQueryFilter filter;  ///< walkable polygons only; the crowd's filter 0 is the same
  std::vector<NavigationAgent*> slots;
  int polygonCount = 0;
  /// Agents in the crowd at the start of this step, and the tuning for that many.
  int agentCount = 0;
  CrowdTuning tuning;

  /// Takes the tile's data. Null, with `error` set, if Detour refuses it or runs out of memory.
  static std::unique_ptr<NavMeshRuntime> Create(NavMeshTile& tile, int maxAgents,
                                                float maxAgentRadius, std::string& error);

  /// The polygon nearest to `point` within the box of `halfExtents` around it, and the nearest
  /// point on it; 0 when there is none.
  dtPolyRef FindNearest(const Vec3& point, const Vec3& halfExtents, Vec3& nearest) const;
};

inline Vec3 ToVec3(const float* p) {
  return {p[0], p[1], p[2]};
}

}  // namespace cs
