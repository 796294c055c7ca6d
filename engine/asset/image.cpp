/*
 * Builds the opaque 8x8 placeholder in memory.
 */
#include "engine/asset/image.h"

namespace cs {

Image MissingTextureImage() {
  Image img;
  img.Resize(8, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      uint8_t* p = img.at(x, y);
      // Blocks are 4 pixels wide: (5, 1) gives 1 + 0, odd, so black.
      const bool magenta = ((x / 4) + (y / 4)) % 2 == 0;
      p[0] = magenta ? 255 : 0;
      p[1] = 0;
      p[2] = magenta ? 255 : 0;
      p[3] = 255;
    }
  }
  return img;
}

}  // namespace cs
