#pragma once
// Appends triangles to the frame's draw list, merging consecutive draws of the same image into
// one batch (one draw call).
//
// - Positions are screen pixels (top-left origin, y down), as the draw list wants them.
// - SetImage before adding geometry; geometry then belongs to that image's batch.
// - Plain-colour draws (SetImage(nullptr)) need no texture, so they join the batch of an image
//   that has a white texel (a font atlas) instead of breaking it: the usual HUD of panels and
//   labels of one font is then one draw call. Their texture coordinates are set to the white
//   texel, whatever the caller passes.
// - Reset at the start of each frame's list; nothing here allocates once the draw list has grown
//   to the frame's size.

#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_rect.h"

namespace cs {

class UiPainter {
 public:
  explicit UiPainter(UiDrawList& list) : list_(list) {}

  /// Clears the list and starts a new frame.
  void Reset();
  /// Textured draws from `image`; nullptr: plain colour.
  void SetImage(const Image* image);
  /// Textured draws from an image that holds a white texel at `whiteUv` (0..1), which plain
  /// draws before and after these may share.
  void SetImage(const Image* image, Vec2 whiteUv);
  /// Index of the new vertex, for AddTriangle.
  uint32_t AddVertex(Vec2 position, Vec2 uv, const Color& color) {
    if (plain_ && batchHasWhite_) uv = batchWhiteUv_;
    list_.vertices.push_back({position, uv, color});
    return static_cast<uint32_t>(list_.vertices.size() - 1);
  }
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
    if (list_.batches.empty()) SetImage(nullptr);
    list_.indices.insert(list_.indices.end(), {a, b, c});
    list_.batches.back().indexCount += 3;
  }
  /// A quad from its corners in the order lower-left, upper-left, upper-right, lower-right (as
  /// seen by the author, y up) and their texture coordinates.
  void AddQuad(const Vec2 (&corners)[4], const Vec2 (&uvs)[4], const Color& color);

  UiDrawList& list() { return list_; }

 private:
  void StartBatch(const Image* image);

  UiDrawList& list_;
  uint32_t batchFirstVertex_ = 0;
  bool batchHasWhite_ = false;  // the batch's image has a white texel at batchWhiteUv_
  Vec2 batchWhiteUv_{0, 0};
  bool batchAllPlain_ = false;  // nothing textured in the batch yet
  bool plain_ = false;          // the current draw is plain colour
};

/// Channel-wise product of two colours (a tint applied to a colour).
inline Color Multiply(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace cs
