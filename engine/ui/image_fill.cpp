#include "engine/ui/image_fill.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cs {
namespace {

// Where a ray from the centre at `angle` (radians, counter-clockwise from +x) leaves the square.
Vec2 Boundary(float angle) {
  const Vec2 d(std::cos(angle), std::sin(angle));
  const float t = 0.5f / std::max(std::abs(d.x), std::abs(d.y));
  return Vec2(0.5f) + d * t;
}

FillPolygon Linear(bool horizontal, bool fromFarEdge, float amount) {
  // Covered span along the fill axis.
  const float lo = fromFarEdge ? 1.0f - amount : 0.0f;
  const float hi = fromFarEdge ? 1.0f : amount;
  FillPolygon p;
  p.count = 4;
  if (horizontal) {
    p.points = {Vec2(lo, 0), Vec2(lo, 1), Vec2(hi, 1), Vec2(hi, 0)};
  } else {
    p.points = {Vec2(0, lo), Vec2(0, hi), Vec2(1, hi), Vec2(1, lo)};
  }
  return p;
}

FillPolygon Radial(int32_t origin, float amount, bool clockwise) {
  constexpr float kPi = std::numbers::pi_v<float>;
  constexpr float kQuarter = kPi / 2;
  // Bottom, right, top, left, as angles counter-clockwise from +x.
  const float start = -kQuarter + kQuarter * static_cast<float>(origin);
  const float dir = clockwise ? -1.0f : 1.0f;
  const float sweep = amount * 2 * kPi;
  FillPolygon p;
  p.points[p.count++] = Vec2(0.5f);
  p.points[p.count++] = Boundary(start);
  // The corners sit at 45° + k·90°; add those the sweep passes, in sweep order.
  const float first = clockwise ? std::floor((start - kPi / 4) / kQuarter) * kQuarter + kPi / 4
                                : std::ceil((start - kPi / 4) / kQuarter) * kQuarter + kPi / 4;
  for (int k = 0; k < 5; ++k) {
    float corner = first + dir * kQuarter * static_cast<float>(k);
    const float travelled = (corner - start) * dir;
    if (travelled <= 1e-6f) continue;  // the start itself is no corner to add
    if (travelled >= sweep) break;
    p.points[p.count++] =
        Vec2(std::cos(corner) < 0 ? 0.0f : 1.0f, std::sin(corner) < 0 ? 0.0f : 1.0f);
  }
  p.points[p.count++] = Boundary(start + dir * sweep);
  return p;
}

}  // namespace

FillPolygon ComputeFill(FillMethod method, int32_t origin, float amount, bool clockwise) {
  amount = std::clamp(std::isnan(amount) ? 0.0f : amount, 0.0f, 1.0f);
  if (amount <= 0.0f) return {};
  switch (method) {
    case FillMethod::kHorizontal:
      return Linear(true, origin == 1, amount);
    case FillMethod::kVertical:
      return Linear(false, origin == 1, amount);
    case FillMethod::kRadial360:
      return Radial(origin >= 0 && origin <= 3 ? origin : 0, amount, clockwise);
  }
  return {};
}

}  // namespace cs
