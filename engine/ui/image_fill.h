#pragma once
// The visible part of a filled image (progress bars, radial timers) as a polygon in the unit
// square, which the image then maps onto its rectangle and its sprite's texture coordinates.
//
// - The unit square has (0, 0) at the lower-left corner and (1, 1) at the upper-right one.
// - Horizontal: origin 0 fills from the left edge, 1 from the right. Vertical: 0 from the
//   bottom, 1 from the top. Radial360: a sweep around the centre starting at the bottom (origin
//   0), right (1), top (2) or left (3) edge's middle, clockwise or not.
// - Radial angles are measured in the unit square, so on any rectangle a fill of 0.25, 0.5 or
//   0.75 covers exactly that share of its area.
// - The polygon is a fan around its first point (convex for the linear fills, star-shaped around
//   the centre for radial ones): triangles (0, i, i+1).

#include <array>
#include <cstdint>

#include "engine/core/field.h"
#include "engine/core/math.h"

namespace cs {

enum class FillMethod : int32_t { kHorizontal, kVertical, kRadial360 };

template <>
struct EnumTraits<FillMethod> {
  static constexpr EnumEntry kEntries[] = {{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}};
};

struct FillPolygon {
  std::array<Vec2, 8> points{};
  int count = 0;  ///< 0 when nothing shows (fill 0)
};

/// `amount` is clamped to 0..1; an unknown origin is taken as 0.
FillPolygon ComputeFill(FillMethod method, int32_t origin, float amount, bool clockwise);

}  // namespace cs
