#pragma once
// The quadratic Bezier point shared by the aim curve and the stage-to-stage hop.

#include "engine/core/math.h"

namespace curveshot {

struct Bezier {
  /// lerp(lerp(p0, p1, t), lerp(p1, p2, t), t), with t clamped to 0..1.
  static cs::Vec3 GetPoint(const cs::Vec3& p0, const cs::Vec3& p1, const cs::Vec3& p2, float t);
};

}  // namespace curveshot
