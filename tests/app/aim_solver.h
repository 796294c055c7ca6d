#pragma once
// Where to hold the finger so that the next throw passes through a world point: the inverse of
// the aim curve's bend, for scenario tests that must hit (or miss) on purpose.
//
// The bend telescopes: p1.x = base + 2 × (world x of the touch at the aim depth), where base is
// what p1.x would be with the finger at world x 0. The curve's z runs with p1.z = p2.z / 2, so
// the parameter at the target's depth follows from z alone; x then gives the p1.x needed.

#include <algorithm>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "game/shooting/bezier_curve.h"

namespace cs::app {

/// The x of the middle control point (curve space) that bends `curve` through `target` (world).
inline float BentP1X(const curveshot::BezierCurve& curve, const Vec3& target) {
  const Vec3 local = curve.transform().InverseTransformPoint(target);
  const Vec3 p0 = curve.points[0], p1 = curve.points[1], p2 = curve.points[2];
  auto zAt = [&](float t) {
    return (1 - t) * (1 - t) * p0.z + 2 * t * (1 - t) * p1.z + t * t * p2.z;
  };
  float lo = 0, hi = 1;  // z rises along the curve
  for (int i = 0; i < 40; ++i) {
    const float mid = (lo + hi) * 0.5f;
    (zAt(mid) < local.z ? lo : hi) = mid;
  }
  const float t = std::clamp((lo + hi) * 0.5f, 0.05f, 0.95f);
  return (local.x - (1 - t) * (1 - t) * p0.x - t * t * p2.x) / (2 * t * (1 - t));
}

/// Screen fractions (x, `holdY`) of a touch that bends `curve` through `target` (world). Targets
/// beyond the curve's end are aimed at along its end.
inline Vec2 AimAt(World& world, const curveshot::BezierCurve& curve, const Vec3& target,
                  float holdY = 0.6f) {
  const float neededP1x = BentP1X(curve, target);
  const float p1x = curve.points[1].x;
  const float base = p1x - 2 * curve.newMousePos.x;
  const float worldX = (neededP1x - base) * 0.5f;
  // World x under a pixel is affine in the pixel's x (the camera only pitches).
  const Camera& camera = *Camera::Main(world);
  const Vec2 screen = world.input().screenSize();
  const float py = holdY * screen.y;
  const float x0 = camera.ScreenToWorldPoint({0, py, 11}).x;
  const float x1 = camera.ScreenToWorldPoint({screen.x, py, 11}).x;
  return {(worldX - x0) / (x1 - x0), holdY};
}

}  // namespace cs::app
