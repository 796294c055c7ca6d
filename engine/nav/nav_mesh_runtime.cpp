#include "engine/nav/nav_mesh_runtime.h"

#include <algorithm>

namespace cs {
namespace {

// Search nodes of the surface's own query (placement, sampling, path previews). Stage floors
// have a few hundred polygons at most.
constexpr int kQueryNodes = 2048;

// Velocity sampling of the crowd's obstacle avoidance. Set 0: Detour's "medium" pattern (5
// directions, 2 rings, 2 refinements); its default (7, 2, 5) costs about twice as much and reads
// the same with a handful of enemies. Set 1, for large crowds: one refinement less. Each agent
// there has several neighbours close by, and each sample is tested against every one of them,
// so the sampling is where a dense crowd's cost grows.
dtObstacleAvoidanceParams AvoidanceParams(unsigned char refinements) {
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
  p.adaptiveDepth = refinements;
  return p;
}

}  // namespace

CrowdTuning TuningFor(int agents) {
  if (agents <= kFullCrowdTuning) return {};
  // Crowds this large only get dense where they jam, and there the neighbours Detour keeps (the
  // nearest six) stand within a few radii: six, and four beyond 64 agents, still reach them.
  // Agents farther off are not on a collision course within the next second at a stage's
  // speeds (1 to 3 m/s).
  if (agents <= 64) return {6, 0};
  return {4, 1};
}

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
  // Detour sizes its proximity grid's cells at three times this radius, which suits the query
  // ranges of TuningFor at every crowd size (larger or smaller cells measured no faster).
  if (!rt->crowd || !rt->crowd->init(capacity, std::max(maxAgentRadius, 0.1f), rt->mesh.get()))
    return fail("out of memory for the crowd");
  const dtObstacleAvoidanceParams full = AvoidanceParams(2), light = AvoidanceParams(1);
  rt->crowd->setObstacleAvoidanceParams(0, &full);
  rt->crowd->setObstacleAvoidanceParams(1, &light);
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
