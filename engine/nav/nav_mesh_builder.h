#pragma once
// The Recast pipeline: floor triangles and obstacle boxes in, one Detour tile out (private to
// engine/nav). Pure computation: no scene access, no logging of its own (Recast's goes through
// the given context).

#include <DetourAlloc.h>
#include <Recast.h>

#include <memory>
#include <string>

#include "engine/nav/nav_geometry.h"
#include "engine/nav/recast_log_context.h"

namespace cs {

/// What the mesh is built for; the fields of NavigationSurface carry the units and defaults.
struct NavMeshBuildSettings {
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float maxClimb = 0.4f;
  float maxSlope = 45.0f;
  float cellSize = 0.3f;
  float cellHeight = 0.1f;
};

struct DetourFree {
  void operator()(unsigned char* p) const { dtFree(p); }
};

/// Tile data for dtNavMesh::init (allocated with dtAlloc), or the reason there is none.
struct NavMeshTile {
  std::unique_ptr<unsigned char, DetourFree> data;
  int size = 0;
  int polygonCount = 0;
  std::string error;  ///< set when `data` is null: what went wrong and how to fix it

  bool ok() const { return data != nullptr; }
  /// Hands the data over (to a dtNavMesh that frees it).
  unsigned char* Release() { return data.release(); }
};

/// Why `geometry` cannot be built with `settings`, or "" when it can: bad settings, no
/// triangles, a vertex or obstacle that is not finite (NaN, infinite), a floor narrower than
/// one cell along x or z (Recast would rasterise into a grid with no columns), or more columns
/// than a stage floor ever needs. The build runs this first, so Recast never sees such input;
/// tools run it alone to report the same problem without building.
std::string CheckNavGeometry(const NavGeometry& geometry, const NavMeshBuildSettings& settings);

/// Builds the tile; a Recast failure's message carries the first error Recast logged to `ctx`.
NavMeshTile BuildNavMeshTile(const NavGeometry& geometry, const NavMeshBuildSettings& settings,
                             RecastLogContext& ctx);

}  // namespace cs
