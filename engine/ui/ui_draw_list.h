#pragma once
// What the UI asks the renderer to draw this frame: textured, tinted triangles in screen
// pixels (origin top-left, y down), in painter's order (first drawn first).
#include <cstdint>
#include <vector>
#include "engine/asset/image.h"
#include "engine/core/math.h"
namespace cs {
struct UiVertex {
  Vec2 position;  ///< [Units: px] from the top-left corner of the screen
  Vec2 uv;        ///< 0..1 over the batch's image
  Color color;    ///< multiplied with the image's texel
};
struct UiBatch {
  const Image* image = nullptr;  ///< nullptr: plain colour (a white texel)
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  Vec4 clip{0, 0, 0, 0};  ///< scissor rect (x, y, w, h) in px; w <= 0 means none
};
struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<UiBatch> batches;
  void Clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
  }  // keeps capacity
};
}  // namespace cs
