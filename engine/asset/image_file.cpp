#include "engine/asset/image_file.h"

#include <cstring>

// stb is third-party code; its warnings are not ours to fix. Its functions are compiled static
// into this file, so no other user of stb in the program can clash with them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace cs {

ImageLoadResult LoadImageFile(const std::string& path) {
  ImageLoadResult result;
  int w = 0, h = 0, channels = 0;
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) {
    const char* reason = stbi_failure_reason();
    result.error = path + ": " + (reason ? reason : "cannot read the image");
    return result;
  }
  result.image.Resize(w, h);
  std::memcpy(result.image.pixels.data(), data, result.image.pixels.size());
  stbi_image_free(data);
  return result;
}

std::string WritePng(const std::string& path, const Image& image) {
  if (image.empty()) return path + ": nothing to write (empty image)";
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(),
                      image.width * 4))
    return path + ": cannot write the PNG";
  return "";
}

}  // namespace cs
