#pragma once
// Floor geometry gathered from the scene for a navigation-mesh build (private to engine/nav).

#include <string>
#include <vector>

#include "engine/render/mesh.h"

namespace cs {

class SceneObject;

/// World-space triangles that may be walked on, and boxes that never are. [Units: m]
struct NavGeometry {
  std::vector<float> vertices;    ///< x, y, z per vertex
  std::vector<int> triangles;     ///< three vertex indices per triangle, wound as Recast expects
  std::vector<Bounds> obstacles;  ///< world boxes carved out of the floor
  /// Obstacles that could not be carved (no size and no renderer), by object path.
  std::vector<std::string> shapelessObstacles;
  Bounds bounds;  ///< around the triangles; meaningless while there are none

  size_t vertexCount() const { return vertices.size() / 3; }
  size_t triangleCount() const { return triangles.size() / 3; }
  void Clear();
  /// Appends `mesh` placed by `localToWorld`.
  void AddMesh(const Mesh& mesh, const Mat4& localToWorld);
};

/// Fills `out` with the meshes of the renderers in the active subtree of `root` and with every
/// active, enabled NavigationObstacle in `root`'s world. Subtrees that carry a NavigationAgent or
/// a NavigationObstacle are not floor: their meshes are left out.
void CollectNavGeometry(const SceneObject& root, NavGeometry& out);
/// The floor part only, counting the objects whose own active flags are on from `root` down
/// (ancestors ignored), so that a template held inactive can be checked as it will be placed.
void CollectNavFloor(const SceneObject& root, NavGeometry& out);

}  // namespace cs
