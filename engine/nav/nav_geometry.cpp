#include "engine/nav/nav_geometry.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/nav/navigation_agent.h"
#include "engine/nav/navigation_obstacle.h"
#include "engine/render/mesh_renderer.h"

namespace cs {
namespace {

// `asPlaced`: an object counts when its own active flag and those below `root` are on, whatever
// the ancestors above (a template held inactive is checked as it will be placed).
void CollectFloor(const SceneObject& object, NavGeometry& out, bool asPlaced) {
  if (asPlaced ? !object.activeSelf() : !object.activeInHierarchy()) return;
  if (object.GetComponent<NavigationAgent>() || object.GetComponent<NavigationObstacle>()) return;
  // A renderer that is switched off still describes a floor (an invisible walkway counts).
  if (const auto* r = object.GetComponent<MeshRenderer>())
    if (const Mesh* mesh = r->resolvedMesh()) out.AddMesh(*mesh, object.transform().localToWorld());
  for (size_t i = 0; i < object.childCount(); ++i)
    CollectFloor(*object.child(i), out, asPlaced);
}

void CollectObstacles(const SceneObject& object, NavGeometry& out) {
  if (!object.activeInHierarchy()) return;
  if (const auto* o = object.GetComponent<NavigationObstacle>(); o && o->enabled()) {
    Bounds box;
    if (o->WorldBox(box))
      out.obstacles.push_back(box);
    else
      out.shapelessObstacles.push_back(object.Path());
  }
  for (size_t i = 0; i < object.childCount(); ++i)
    CollectObstacles(*object.child(i), out);
}

}  // namespace

void NavGeometry::Clear() {
  vertices.clear();
  triangles.clear();
  obstacles.clear();
  shapelessObstacles.clear();
  bounds = {};
}

void NavGeometry::AddMesh(const Mesh& mesh, const Mat4& localToWorld) {
  if (mesh.positions.empty() || mesh.indices.size() < 3) return;
  const int base = static_cast<int>(vertexCount());
  if (vertices.empty()) bounds = {Vec3(localToWorld * Vec4(mesh.positions.front(), 1)), Vec3(0)};
  for (const Vec3& p : mesh.positions) {
    const Vec3 w = Vec3(localToWorld * Vec4(p, 1));
    vertices.insert(vertices.end(), {w.x, w.y, w.z});
    bounds.Encapsulate(w);
  }
  // Our meshes wind the same way Recast expects for an upward face; a mirroring placement (an
  // odd number of negative scales) turns faces inside out, so swap two corners to undo it.
  const bool mirrored = glm::determinant(glm::mat3(localToWorld)) < 0;
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const int a = base + static_cast<int>(mesh.indices[i]);
    const int b = base + static_cast<int>(mesh.indices[i + 1]);
    const int c = base + static_cast<int>(mesh.indices[i + 2]);
    triangles.insert(triangles.end(), {a, mirrored ? c : b, mirrored ? b : c});
  }
}

void CollectNavFloor(const SceneObject& root, NavGeometry& out) {
  out.Clear();
  CollectFloor(root, out, /*asPlaced=*/true);
}

void CollectNavGeometry(const SceneObject& root, NavGeometry& out) {
  out.Clear();
  CollectFloor(root, out, /*asPlaced=*/false);
  const World& world = root.world();
  for (size_t i = 0; i < world.rootCount(); ++i)
    CollectObstacles(*world.root(i), out);
}

}  // namespace cs
