/*
 * Finds the world-space box an obstacle blocks: a non-zero size decides it alone, otherwise the
 * mesh bounds of the active subtree are merged recursively.
 */
#include "engine/nav/navigation_obstacle.h"

#include <vector>

#include "engine/core/scene_object.h"
#include "engine/render/mesh_renderer.h"

namespace cs {
namespace {

// Box around the meshes of the active subtree; false when there is none.
bool RendererBox(const SceneObject& object, Bounds& box, bool& any) {
  if (!object.activeInHierarchy()) return any;
  if (const auto* r = object.GetComponent<MeshRenderer>(); r && r->resolvedMesh()) {
    const Bounds b = r->worldBounds();
    if (any) {
      box.Encapsulate(b);
    } else {
      // The first mesh replaces `box`, whose incoming value must not count.
      box = b;
      any = true;
    }
  }
  for (size_t i = 0; i < object.childCount(); ++i)
    RendererBox(*object.child(i), box, any);
  return any;
}

}  // namespace

bool NavigationObstacle::WorldBox(Bounds& out) const {
  if (size != Vec3(0)) {
    // Half of (2, -4, 2) becomes (1, 2, 1), so a negative size cannot invert the box.
    out = Bounds{center, glm::abs(size) * 0.5f}.Transformed(transform().localToWorld());
    return true;
  }
  bool any = false;
  return RendererBox(object(), out, any);
}

}  // namespace cs
