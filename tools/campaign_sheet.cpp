// campaign_sheet: lays pictures out as a grid of labelled tiles in one PNG, the contact sheet of
// the campaign (tools/campaign_sheet.sh takes one picture per level and calls this).
//
//   campaign_sheet OUT.png COLUMNS TILE_W TILE_H FIRST_LABEL IN1.png [IN2.png ...]
//
// Each picture is scaled to TILE_W x TILE_H by averaging the source pixels under each tile
// pixel (a box filter: pictures several times the tile's size stay sharp without aliasing) and
// labelled with its number, counting from FIRST_LABEL, in its top-left corner. Exit status 0 when
// the sheet was written, 2 with a message naming the file on a bad argument or an unreadable
// picture, 1 when the sheet could not be written.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

namespace {

constexpr int kChannels = 3;

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;  // w * h * 3, rows top to bottom
};

// 5 x 7 glyphs of the digits, one row a byte, the high bit of 5 the leftmost pixel.
constexpr unsigned char kDigits[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
};

void Fill(Image& img, int x0, int y0, int w, int h, const unsigned char (&c)[3]) {
  for (int y = std::max(y0, 0); y < std::min(y0 + h, img.h); ++y)
    for (int x = std::max(x0, 0); x < std::min(x0 + w, img.w); ++x)
      for (int k = 0; k < kChannels; ++k)
        img.rgb[(static_cast<size_t>(y) * img.w + x) * kChannels + k] = c[k];
}

// The number on a dark plate at (x, y), each glyph pixel `scale` pixels square.
void Label(Image& img, int x, int y, int number, int scale) {
  const std::string text = std::to_string(number);
  const int pad = scale * 2, advance = 6 * scale;
  static constexpr unsigned char kPlate[3] = {20, 20, 28}, kInk[3] = {255, 255, 255};
  Fill(img, x, y, static_cast<int>(text.size()) * advance - scale + 2 * pad, 7 * scale + 2 * pad,
       kPlate);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto& glyph = kDigits[text[i] - '0'];
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col)
        if (glyph[row] & (0x10 >> col))
          Fill(img, x + pad + static_cast<int>(i) * advance + col * scale, y + pad + row * scale,
               scale, scale, kInk);
  }
}

// `src` averaged down (or sampled up) into the w x h tile at (x0, y0) of `sheet`, rounded to 6
// bits a channel: no difference to see at a tile's size, and a third off the file.
void Blit(Image& sheet, const Image& src, int x0, int y0, int w, int h) {
  for (int ty = 0; ty < h; ++ty) {
    const int sy0 = ty * src.h / h, sy1 = std::max((ty + 1) * src.h / h, sy0 + 1);
    for (int tx = 0; tx < w; ++tx) {
      const int sx0 = tx * src.w / w, sx1 = std::max((tx + 1) * src.w / w, sx0 + 1);
      unsigned sum[kChannels] = {};
      for (int sy = sy0; sy < sy1; ++sy)
        for (int sx = sx0; sx < sx1; ++sx)
          for (int k = 0; k < kChannels; ++k)
            sum[k] += src.rgb[(static_cast<size_t>(sy) * src.w + sx) * kChannels + k];
      const unsigned n = static_cast<unsigned>((sy1 - sy0) * (sx1 - sx0));
      for (int k = 0; k < kChannels; ++k)
        sheet.rgb[(static_cast<size_t>(y0 + ty) * sheet.w + x0 + tx) * kChannels + k] =
            static_cast<unsigned char>(std::min((sum[k] + n / 2) / n + 2, 255u) & 0xFC);
    }
  }
}

bool ParsePositive(const char* text, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!end || *end || v <= 0 || v > 100000) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int columns = 0, tileW = 0, tileH = 0, first = 0;
  if (argc < 7 || !ParsePositive(argv[2], columns) || !ParsePositive(argv[3], tileW) ||
      !ParsePositive(argv[4], tileH) || !ParsePositive(argv[5], first)) {
    std::fprintf(stderr,
                 "usage: campaign_sheet OUT.png COLUMNS TILE_W TILE_H FIRST_LABEL IN.png...\n"
                 "  (COLUMNS, TILE_W, TILE_H and FIRST_LABEL are whole numbers above 0)\n");
    return 2;
  }
  const int count = argc - 6;
  const int gap = 4;
  const int rows = (count + columns - 1) / columns;
  Image sheet;
  sheet.w = columns * tileW + (columns + 1) * gap;
  sheet.h = rows * tileH + (rows + 1) * gap;
  sheet.rgb.assign(static_cast<size_t>(sheet.w) * sheet.h * kChannels, 40);
  for (int i = 0; i < count; ++i) {
    const char* path = argv[6 + i];
    Image src;
    int channels = 0;
    unsigned char* pixels = stbi_load(path, &src.w, &src.h, &channels, kChannels);
    if (!pixels) {
      std::fprintf(stderr, "campaign_sheet: %s: cannot read the picture (%s)\n", path,
                   stbi_failure_reason());
      return 2;
    }
    src.rgb.assign(pixels, pixels + static_cast<size_t>(src.w) * src.h * kChannels);
    stbi_image_free(pixels);
    const int x = gap + (i % columns) * (tileW + gap), y = gap + (i / columns) * (tileH + gap);
    Blit(sheet, src, x, y, tileW, tileH);
    Label(sheet, x + 4, y + 4, first + i, std::max(2, tileW / 60));
  }
  // The sheet lives in the repository: spend the time on the smallest file.
  stbi_write_png_compression_level = 9;
  if (!stbi_write_png(argv[1], sheet.w, sheet.h, kChannels, sheet.rgb.data(),
                      sheet.w * kChannels)) {
    std::fprintf(stderr, "campaign_sheet: %s: cannot write the sheet\n", argv[1]);
    return 1;
  }
  return 0;
}
