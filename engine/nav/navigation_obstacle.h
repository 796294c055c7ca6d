#pragma once
// NavigationObstacle: marks an object (and everything under it) as a blocker that navigation
// meshes carve out, such as a drum or a crate standing on a stage floor.
//
// - Carving happens when a surface builds (NavigationSurface::BuildNavMesh); moving an obstacle
//   afterwards changes nothing until the next build.
// - Every active, enabled obstacle in the world whose box overlaps a surface's floor is carved
//   from it, wherever it sits in the tree; its own meshes never count as floor.
// - The box is widened by the surface's agentRadius, so agents keep clear of it.

#include "engine/core/component.h"
#include "engine/render/mesh.h"

namespace cs {

class NavigationObstacle : public Component {
 public:
  CS_COMPONENT(NavigationObstacle)

  /// Centre of the carved box in this object's local space. [Units: local] [Default: 0]
  Vec3 center{0};
  /// Size of the carved box in local space. (0, 0, 0) means "the box around the mesh renderers
  /// of this object and its active children". [Units: local] [Limit: >= 0] [Default: 0]
  Vec3 size{0};

  void DescribeFields(FieldVisitor& v) override {
    Field(v, "center", center);
    Field(v, "size", size);
  }

  /// The world-space box this obstacle carves. False when it has no size and no mesh renderer,
  /// so it carves nothing.
  bool WorldBox(Bounds& out) const;
};

}  // namespace cs
