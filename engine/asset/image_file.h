#pragma once
// Image files: PNG/JPEG/TGA… in (textures), PNG out (screenshots).

#include <string>

#include "engine/asset/image.h"

namespace cs {

struct ImageLoadResult {
  Image image;
  std::string error;  ///< "" on success, otherwise "<path>: <reason>"
  bool ok() const { return error.empty(); }
};

/// Reads an image file into RGBA8 (grey and RGB files gain an opaque alpha).
ImageLoadResult LoadImageFile(const std::string& path);

/// Writes `image` as a PNG. Error text names the file; "" on success.
std::string WritePng(const std::string& path, const Image& image);

}  // namespace cs
