#pragma once
// Appends triangles to the frame's draw list, merging consecutive draws of the same image into
// one batch (so that a screen of plain panels and labels of one font costs a few draw calls).
//
// - Positions are screen pixels (top-left origin, y down), as the draw list wants them.
// - SetImage before adding geometry; geometry then belongs to that image's batch.
// - Nothing here allocates once the draw list has grown to the frame's size.

#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_rect.h"

namespace cs {

class UiPainter {
 public:
  explicit UiPainter(UiDrawList& list) : list_(list) {}

  /// Continues the last batch when it draws `image` (nullptr: plain colour), else starts one.
  void SetImage(const Image* image);
  /// Index of the new vertex, for AddTriangle.
  uint32_t AddVertex(Vec2 position, Vec2 uv, const Color& color);
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
  /// A quad from its corners in the order lower-left, upper-left, upper-right, lower-right (as
  /// seen by the author, y up) and their texture coordinates.
  void AddQuad(const Vec2 (&corners)[4], const Vec2 (&uvs)[4], const Color& color);

  UiDrawList& list() { return list_; }

 private:
  UiDrawList& list_;
};

/// Channel-wise product of two colours (a tint applied to a colour).
inline Color Multiply(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace cs
