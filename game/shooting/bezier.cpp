/*
 * Evaluates a quadratic curve by nested linear interpolation.
 */
#include "game/shooting/bezier.h"

#include <algorithm>

namespace curveshot {
namespace {

cs::Vec3 Lerp(const cs::Vec3& a, const cs::Vec3& b, float t) {
  return a + (b - a) * t;
}

}  // namespace

cs::Vec3 Bezier::GetPoint(const cs::Vec3& p0, const cs::Vec3& p1, const cs::Vec3& p2, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // At t = 0.5 the weights of p0, p1 and p2 are 0.25, 0.5 and 0.25.
  return Lerp(Lerp(p0, p1, t), Lerp(p1, p2, t), t);
}

}  // namespace curveshot
