#pragma once
// Rectangles and the local-to-screen mapping shared by layout, drawing and hit tests.
//
// Two spaces meet in the UI:
// - local space of a UI object: reference units (pixels of the 1080×1920 reference canvas),
//   y up, origin at the object's pivot; this is what designers author.
// - screen space: pixels of the window, origin top-left, y down; this is what the draw list and
//   the touches use.
// UiAffine maps the first onto the second (the object's world matrix with y flipped).

#include "engine/core/math.h"

namespace cs {

/// An axis-aligned rectangle: (x, y) is its lowest corner in the space's coordinates (lower-left
/// in local space, top-left on screen).
struct UiRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  /// Edges count as inside, so that neighbouring rectangles leave no gap between them.
  bool Contains(Vec2 p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
  bool operator==(const UiRect&) const = default;
};

/// A 2D affine map p -> origin + axisX * p.x + axisY * p.y.
struct UiAffine {
  Vec2 axisX{1, 0};
  Vec2 axisY{0, 1};
  Vec2 origin{0, 0};

  Vec2 Apply(Vec2 p) const { return origin + axisX * p.x + axisY * p.y; }
  /// The inverse map of `screen`; false when the map is degenerate (an element scaled to 0).
  bool Invert(Vec2 screen, Vec2& local) const {
    const float det = axisX.x * axisY.y - axisY.x * axisX.y;
    if (det == 0.0f) return false;
    const Vec2 d = screen - origin;
    local = {(d.x * axisY.y - d.y * axisY.x) / det, (axisX.x * d.y - axisX.y * d.x) / det};
    return true;
  }
  /// Local (y up) to screen (y down) for an object whose world matrix maps local reference units
  /// to screen pixels with y up; `screenHeight` flips the result.
  static UiAffine FromWorld(const Mat4& m, float screenHeight) {
    return {{m[0][0], -m[0][1]}, {m[1][0], -m[1][1]}, {m[3][0], screenHeight - m[3][1]}};
  }
};

}  // namespace cs
