#pragma once
// DistanceFog: linear distance fog for the camera whose object carries it.
//
// - The renderer looks for an enabled DistanceFog on the main camera's object; without one (the
//   default) the scene is drawn with no fog at all, exactly as before.
// - Lit and unlit surfaces, trails and alpha-blended particles blend from their own colour at
//   `startDistance` to `color` at `endDistance`; additive effects fade out instead, since adding
//   the fog colour would brighten the haze. Distances are straight lines from the camera in view
//   space, so the fog does not slide when the camera turns.
// - The inspection views (Camera::replacementView), the UI and world-space canvases are never
//   fogged.
// - Appearance only: nothing the simulation reads depends on it. Set the camera's `clearColor`
//   close to `color` so that far scenery fades into the sky.

#include "engine/core/component.h"
#include "engine/core/field.h"

namespace cs {

class DistanceFog : public Component {
 public:
  CS_COMPONENT(DistanceFog)

  Color color{0.56f, 0.76f, 0.96f, 1};  ///< the haze; its alpha is ignored
  float startDistance = 30;             ///< [Units: m] no fog nearer than this [Limit: >= 0]
  float endDistance = 120;  ///< [Units: m] full fog from here on [Limit: > startDistance]

  void DescribeFields(FieldVisitor& v) override {
    Field(v, "color", color);
    Field(v, "startDistance", startDistance);
    Field(v, "endDistance", endDistance);
  }

  /// How much fog a point `distance` metres from the camera gets: 0 up to startDistance, 1 from
  /// endDistance on, linear between. An end at or before the start is a hard edge at the start.
  float Amount(float distance) const;
};

}  // namespace cs
