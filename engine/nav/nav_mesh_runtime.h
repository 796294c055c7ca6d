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
