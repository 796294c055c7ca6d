/*
 * Turns floor triangles and obstacle boxes into one packed Detour tile. Settings and geometry are
 * checked first, metres are converted to cells, and the floor then passes through Recast's stages:
 * solid voxels, compact walkable field, regions, contours, polygons and height detail. Each stage
 * reads what the one before it produced, so their order is fixed. Obstacles enter twice, as solid
 * boxes and as areas struck from the walkable field. A failure at any stage ends the build with a
 * tile that holds only an error text, while the owning pointers free the intermediate results.
 */
#include "engine/nav/nav_mesh_builder.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace cs {
namespace {

// Above this many columns a stage floor is far larger than any level needs; refuse rather than
// take seconds and hundreds of megabytes.
constexpr int kMaxColumns = 1024 * 1024;
// Isolated islands smaller than this are dropped. [Units: cells]
constexpr int kMinRegionArea = 3 * 3;
// Regions smaller than this are merged into neighbours when possible. [Units: cells]
constexpr int kMergeRegionArea = 20 * 20;
// Detour's tile builder rejects polygons with more vertices than this, so Recast must be held to
// the same limit.
constexpr int kMaxVertsPerPoly = DT_VERTS_PER_POLYGON;
// Polygon flag that the default Detour query filter accepts.
constexpr unsigned short kWalkFlag = 1;

// One deleter with an overload per Recast type, so that a single RcPtr alias covers them and early
// returns free everything.
struct RcFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, RcFree>;

NavMeshTile Fail(std::string message) {
  NavMeshTile tile;
  tile.error = std::move(message);
  return tile;
}

// A failed allocation logs nothing to the context, so the message may name just the step.
NavMeshTile RecastFail(const char* step, const RecastLogContext& ctx) {
  if (ctx.firstError().empty()) return Fail(fmt::format("Recast failed in {}", step));
  return Fail(fmt::format("Recast failed in {}: {}", step, ctx.firstError()));
}

// The conditions are written as negated requirements because every comparison with NaN is false:
// `!(x > 0)` rejects NaN, where `x <= 0` would let it through.
std::string CheckSettings(const NavMeshBuildSettings& s) {
  if (!(s.cellSize > 0)) return fmt::format("cellSize must be > 0 (is {})", s.cellSize);
  if (!(s.cellHeight > 0)) return fmt::format("cellHeight must be > 0 (is {})", s.cellHeight);
  if (!(s.agentHeight > 0)) return fmt::format("agentHeight must be > 0 (is {})", s.agentHeight);
  if (!(s.agentRadius >= 0)) return fmt::format("agentRadius must be >= 0 (is {})", s.agentRadius);
  if (!(s.maxClimb >= 0)) return fmt::format("maxClimb must be >= 0 (is {})", s.maxClimb);
  if (!(s.maxSlope >= 0 && s.maxSlope < 90))
    return fmt::format("maxSlope must be in [0, 90) degrees (is {})", s.maxSlope);
  return {};
}

rcConfig MakeConfig(const NavGeometry& g, const NavMeshBuildSettings& s) {
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.maxSlope;
  // Rounding goes against the agent, so the mesh never promises more than it can do: height and
  // radius round up, climb rounds down. With the defaults, 2.0 m becomes 20 cells, 0.4 m of climb
  // 4 cells, and a radius of 0.5 m at 0.3 m cells 2 cells (0.6 m). Recast needs a walkable height
  // of at least 3.
  cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / s.cellHeight)));
  cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = kMinRegionArea;
  cfg.mergeRegionArea = kMergeRegionArea;
  cfg.maxVertsPerPoly = kMaxVertsPerPoly;
  cfg.detailSampleDist = s.cellSize * 6;
  cfg.detailSampleMaxError = s.cellHeight;
  const Vec3 lo = g.bounds.min();
  // Headroom above the highest floor, so that obstacles hanging over it still block it.
  const Vec3 hi = g.bounds.max() + Vec3(0, s.agentHeight + s.cellHeight, 0);
  rcVcopy(cfg.bmin, &lo.x);
  rcVcopy(cfg.bmax, &hi.x);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  return cfg;
}

// The twelve triangles of a box, rasterised as solid that is never walkable.
bool RasterizeBox(rcContext& ctx, const Bounds& box, int flagMergeThr, rcHeightfield& hf) {
  const Vec3 lo = box.min(), hi = box.max();
  Vec3 c[8];
  // The bits of the index pick the high side: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is
  // therefore (hi.x, lo.y, hi.z); kFaces relies on this numbering.
  for (int i = 0; i < 8; ++i)
    c[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
  static constexpr int kFaces[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5},
                                        {0, 4, 5}, {0, 5, 1}, {2, 3, 7}, {2, 7, 6},
                                        {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
  // Winding does not matter here: the area is passed in directly and not derived from a slope.
  for (const auto& f : kFaces)
    if (!rcRasterizeTriangle(&ctx, &c[f[0]].x, &c[f[1]].x, &c[f[2]].x, RC_NULL_AREA, hf,
                             flagMergeThr))
      return false;
  return true;
}

bool Finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// The order of the checks matters. Later ones divide by cellSize, the bounds mean nothing without
// triangles, and a NaN size would slip through the comparisons below.
std::string CheckNavGeometry(const NavGeometry& g, const NavMeshBuildSettings& s) {
  if (std::string bad = CheckSettings(s); !bad.empty()) return bad;
  if (g.triangleCount() == 0)
    return "no walkable geometry: no mesh renderer in this object's active subtree";
  for (const float coordinate : g.vertices)
    if (!std::isfinite(coordinate))
      return "a floor vertex is not a finite number (NaN or infinite); check the floor's scale "
             "and position";
  for (const Bounds& box : g.obstacles)
    if (!Finite(box.center) || !Finite(box.extents))
      return "an obstacle's box is not finite (NaN or infinite); check its scale and position";
  const Vec3 size = g.bounds.size();
  if (size.x < s.cellSize || size.z < s.cellSize)
    return fmt::format(
        "the floor is {:.3g} x {:.3g} m, narrower than one cell ({} m) along x or z; make it "
        "larger or lower cellSize",
        size.x, size.z, s.cellSize);
  // Counted in doubles: a huge floor would overflow Recast's int grid size before it is checked.
  const double columns =
      std::ceil(static_cast<double>(size.x) / s.cellSize) * std::ceil(size.z / s.cellSize);
  // At the default cellSize of 0.3, a floor 307 m square gives 1024 x 1024 columns and just
  // passes; 310 m gives 1034 x 1034 and is refused.
  if (columns > kMaxColumns)
    return fmt::format("the floor is {:.3g} x {:.3g} m, {:.0f} cells at cellSize {}; raise cellSize "
                       "or make it smaller",
                       size.x, size.z, columns, s.cellSize);
  return {};
}

NavMeshTile BuildNavMeshTile(const NavGeometry& g, const NavMeshBuildSettings& s,
                             RecastLogContext& ctx) {
  if (std::string bad = CheckNavGeometry(g, s); !bad.empty()) return Fail(std::move(bad));
  const rcConfig cfg = MakeConfig(g, s);
  // rcCalcGridSize rounds to the nearest cell while the earlier check rounds up, so the real grid
  // is tested again before anything is allocated.
  if (cfg.width < 1 || cfg.height < 1 || static_cast<int64_t>(cfg.width) * cfg.height > kMaxColumns)
    return Fail(fmt::format("the floor is {}x{} cells at cellSize {}; it cannot be built",
                            cfg.width, cfg.height, s.cellSize));

  // Rasterise: floor triangles walkable where the slope allows, obstacles as solid blockers.
  RcPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid ||
      !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return RecastFail("rcCreateHeightfield", ctx);
  const int nv = static_cast<int>(g.vertexCount()), nt = static_cast<int>(g.triangleCount());
  // Marking only raises triangles that are flat enough; steeper ones keep RC_NULL_AREA and are
  // still rasterised, as solid that blocks.
  std::vector<unsigned char> areas(static_cast<size_t>(nt), RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.vertices.data(), nv, g.triangles.data(),
                          nt, areas.data());
  if (!rcRasterizeTriangles(&ctx, g.vertices.data(), nv, g.triangles.data(), areas.data(), nt,
                            *solid, cfg.walkableClimb))
    return RecastFail("rcRasterizeTriangles", ctx);
  // The climb is also the merge threshold: where spans merge with tops that close, the walkable
  // area wins. A box about 3 cells high on the floor, with a climb of 4, can thus stay walkable
  // until it is marked below.
  for (const Bounds& box : g.obstacles)
    if (!RasterizeBox(ctx, box, cfg.walkableClimb, *solid))
      return RecastFail("rcRasterizeTriangle", ctx);
  // This filter can make low spans walkable again, so it runs before the two that remove ledges
  // and cramped spans.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  // Walkable area: carve the obstacles (a low one merged its top into the floor's span, so the
  // box also marks what rasterising alone would leave walkable), then keep agentRadius clear.
  RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return RecastFail("rcBuildCompactHeightfield", ctx);
  // The compact field holds its own copy of the spans, so the voxels can go before the later
  // stages allocate.
  solid.reset();
  for (const Bounds& box : g.obstacles) {
    // Span heights are whole cells and may lie up to a cell off the box's true top, hence the
    // vertical padding. The sides need none, since erosion adds the clearance.
    const Vec3 lo = box.min() - Vec3(0, cfg.ch, 0), hi = box.max() + Vec3(0, cfg.ch, 0);
    rcMarkBoxArea(&ctx, &lo.x, &hi.x, RC_NULL_AREA, *chf);
  }
  // Must follow the box marking, or agents would get no clearance around obstacles.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
    return RecastFail("rcErodeWalkableArea", ctx);
  // rcBuildRegions grows its regions from this distance field. Its border size is 0 because the
  // tile has no neighbours.
  if (!rcBuildDistanceField(&ctx, *chf)) return RecastFail("rcBuildDistanceField", ctx);
  if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    return RecastFail("rcBuildRegions", ctx);

  // Polygons.
  RcPtr<rcContourSet> contours(rcAllocContourSet());
  if (!contours ||
      !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
    return RecastFail("rcBuildContours", ctx);
  RcPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh))
    return RecastFail("rcBuildPolyMesh", ctx);
  // Recast counts an empty mesh as success, so it has to be caught here.
  if (pmesh->npolys == 0)
    return Fail(
        "no walkable polygons: every floor triangle is too steep, too cramped under something, or "
        "covered by obstacles");
  RcPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                       cfg.detailSampleMaxError, *dmesh))
    return RecastFail("rcBuildPolyMeshDetail", ctx);
  // Recast leaves the flags at zero, and a query filter skips polygons without a matching flag;
  // unset, no search would find anything.
  for (int i = 0; i < pmesh->npolys; ++i)
    pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
  // Recast rounds a span's top up to the next cell, so a flat floor lying on the grid (the lowest
  // floor always does) comes out one cell high and agents would hover. Lower the mesh by a cell.
  pmesh->bmin[1] -= cfg.ch;
  // Polygon vertices are cell offsets from bmin and move with it, but detail vertices hold
  // absolute heights, so each is lowered separately.
  pmesh->bmax[1] -= cfg.ch;
  for (int i = 0; i < dmesh->nverts; ++i)
    dmesh->verts[i * 3 + 1] -= cfg.ch;

  // Pack into a Detour tile.
  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  // Detour takes these three in metres, so they come from the settings and not from the cell
  // counts in cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.maxClimb;
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  NavMeshTile tile;
  if (!dtCreateNavMeshData(&params, &data, &tile.size))
    return Fail(
        fmt::format("Detour could not pack {} polygons and {} vertices into one tile "
                    "(at most 65535 vertices); raise cellSize",
                    pmesh->npolys, pmesh->nverts));
  // The packed data is a copy of the meshes, so they may be freed on return; the tile now owns the
  // dtAlloc buffer.
  tile.data.reset(data);
  tile.polygonCount = pmesh->npolys;
  return tile;
}

}  // namespace cs
