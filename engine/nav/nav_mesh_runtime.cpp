#include "engine/nav/nav_mesh_runtime.h"

#include <algorithm>

namespace cs {
namespace {

// Search nodes of the surface's own query (placement, sampling, path previews). Stage floors
// have a few hundred polygons at most.
constexpr int kQueryNodes = 2048;

// Velocity sampling of the crowd's obstacle avoidance: Detour's "medium" pattern (5 directions,
// 2 rings, 2 refinements). Its default (7, 2, 5) costs about twice as much and reads the same
// with a handful of enemies.
dtObstacleAvoidanceParams AvoidanceParams() {
  dtObstacleAvoidanceParams p{};
  p.velBias = 0.5f;
  p.weightDesVel = 2.0f;
  p.weightCurVel = 0.75f;
  p.weightSide = 0.75f;
  p.weightToi = 2.5f;
  p.horizTime = 2.5f;
  p.gridSize = 33;
  p.adaptiveDivs = 5;
  p.adaptiveRings = 2;
  p.adaptiveDepth = 2;
  return p;
}

}  // namespace

std::unique_ptr<NavMeshRuntime> NavMeshRuntime::Create(NavMeshTile& tile, int maxAgents,
                                                       float maxAgentRadius, std::string& error) {
  auto fail = [&error](const char* why) {
    error = why;
    return nullptr;
  };
  auto rt = std::make_unique<NavMeshRuntime>();
  rt->mesh.reset(dtAllocNavMesh());
  if (!rt->mesh) return fail("out of memory for the navigation mesh");
  // The mesh frees the data once it has taken it; until then the tile still owns it.
  if (dtStatusFailed(rt->mesh->init(tile.data.get(), tile.size, DT_TILE_FREE_DATA)))
    return fail("Detour refused the tile data");
  tile.Release();
  rt->query.reset(dtAllocNavMeshQuery());
  if (!rt->query || dtStatusFailed(rt->query->init(rt->mesh.get(), kQueryNodes)))
    return fail("out of memory for the navigation query");
  rt->crowd.reset(dtAllocCrowd());
  const int capacity = std::max(1, maxAgents);
  if (!rt->crowd || !rt->crowd->init(capacity, std::max(maxAgentRadius, 0.1f), rt->mesh.get()))
    return fail("out of memory for the crowd");
  const dtObstacleAvoidanceParams avoidance = AvoidanceParams();
  rt->crowd->setObstacleAvoidanceParams(0, &avoidance);
  rt->slots.assign(static_cast<size_t>(capacity), nullptr);
  rt->polygonCount = tile.polygonCount;
  return rt;
}

dtPolyRef NavMeshRuntime::FindNearest(const Vec3& point, const Vec3& halfExtents,
                                      Vec3& nearest) const {
  dtPolyRef ref = 0;
  float pt[3] = {point.x, point.y, point.z};
  if (dtStatusFailed(query->findNearestPoly(&point.x, &halfExtents.x, &filter, &ref, pt))) return 0;
  if (ref) nearest = ToVec3(pt);
  return ref;
}

}  // namespace cs
