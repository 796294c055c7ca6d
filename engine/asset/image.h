#pragma once
// CPU images (RGBA, 8 bits a channel): textures, sprites, font atlases, screenshots.
//
// - `version` grows on every change of the pixels, so a GPU cache can tell a stale upload.
// - Row 0 is the top row.

#include <cstdint>
#include <string>
#include <vector>

namespace cs {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  ///< width * height * 4 bytes, RGBA, rows top to bottom
  uint32_t version = 0;

  bool empty() const { return width <= 0 || height <= 0; }
  uint8_t* at(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
  const uint8_t* at(int x, int y) const {
    return &pixels[(static_cast<size_t>(y) * width + x) * 4];
  }
  void Resize(int w, int h) {
    width = w;
    height = h;
    pixels.assign(static_cast<size_t>(w) * h * 4, 0);
    ++version;
  }
};

/// The magenta-and-black checker shown where a texture is missing: impossible to overlook.
Image MissingTextureImage();

}  // namespace cs
