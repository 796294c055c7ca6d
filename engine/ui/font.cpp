/*
 * Loads a font file into memory and turns its glyphs into bitmaps packed in one growing atlas. A
 * glyph lookup goes to the cache first; on a miss it rasterises the glyph, reserves a block on the
 * current shelf and copies the coverage into the atlas, and the result is cached. Metrics and
 * kerning are read from the font tables without touching the atlas. The file bytes, the stb state
 * and the atlas share the font's lifetime, since stb keeps pointing into the bytes.
 */
#include "engine/ui/font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/text_file.h"

// stb is third-party code; its warnings are not ours to fix. STBTT_STATIC keeps its functions
// private to this file, so another copy elsewhere in the program (the debug overlay's) cannot
// clash with them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace cs {
namespace {

constexpr int kPadding = 1;
// Doubling from here reaches kMaxAtlasHeight exactly: 256, 512, 1024, 2048, 4096.
constexpr int kFirstAtlasHeight = 256;
constexpr int kWhiteBlock = 4;  // texels; sampled at its centre, so filtering sees only white

// The size must fit the low 16 bits or keys of different glyphs would collide; sizes from
// ClampPixelSize do. Codepoint 65 at size 32 gives 65 * 65536 + 32 = 4259872.
uint64_t GlyphKey(uint32_t codepoint, int pixelSize) {
  return (static_cast<uint64_t>(codepoint) << 16) | static_cast<uint64_t>(pixelSize);
}

}  // namespace

std::unique_ptr<Font> Font::Load(const std::string& path, std::string& error) {
  std::string bytes, reason;
  if (!ReadTextFile(path, bytes, reason)) {
    error = path + ": cannot open the file: " + reason;
    return nullptr;
  }
  std::unique_ptr<Font> font(new Font());
  font->path_ = path;
  font->data_.assign(bytes.begin(), bytes.end());
  font->info_ = std::make_unique<stbtt_fontinfo>();
  const unsigned char* data = font->data_.data();
  // The font header takes 12 bytes and stb does no bounds checks, so a shorter file is turned away
  // before stb reads it.
  const int offset = font->data_.size() >= 12 ? stbtt_GetFontOffsetForIndex(data, 0) : -1;
  if (offset < 0 || !stbtt_InitFont(font->info_.get(), data, offset)) {
    error = path + ": not a TrueType font";
    return nullptr;
  }
  font->atlas_.Resize(kAtlasWidth, kFirstAtlasHeight);
  int x = 0, y = 0;
  // Must come before any glyph is placed: whiteUv() assumes the block sits at the origin.
  font->Place(kWhiteBlock, kWhiteBlock, x, y);  // the first block: at (0, 0)
  for (int j = 0; j < kWhiteBlock; ++j)
    for (int i = 0; i < kWhiteBlock; ++i)
      std::memset(font->atlas_.at(x + i, y + j), 255, 4);
  return font;
}

// Defined here, where stbtt_fontinfo is complete; the unique_ptr member could not delete it from
// the header.
Font::Font() = default;
Font::~Font() = default;

Vec2 Font::whiteUv() const {
  return Vec2(kWhiteBlock * 0.5f) /
         Vec2(static_cast<float>(atlas_.width), static_cast<float>(atlas_.height));
}

int Font::ClampPixelSize(float pixelSize) {
  if (!(pixelSize >= 1.0f)) return 1;  // NaN too
  return std::min(static_cast<int>(std::lround(pixelSize)), kMaxPixelSize);
}

FontMetrics Font::Metrics(int pixelSize) const {
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(info_.get(), &ascent, &descent, &gap);
  const float scale = stbtt_ScaleForMappingEmToPixels(info_.get(), static_cast<float>(pixelSize));
  return {ascent * scale, descent * scale, gap * scale};
}

const Glyph& Font::GetGlyph(uint32_t codepoint, int pixelSize) {
  const uint64_t key = GlyphKey(codepoint, pixelSize);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  // Blank glyphs and those that found no room are cached too, so neither is rasterised again.
  // References into an unordered_map survive later insertions.
  return glyphs_.emplace(key, Rasterise(codepoint, pixelSize)).first->second;
}

float Font::Kerning(uint32_t left, uint32_t right, int pixelSize) const {
  const float scale = stbtt_ScaleForMappingEmToPixels(info_.get(), static_cast<float>(pixelSize));
  return static_cast<float>(stbtt_GetCodepointKernAdvance(info_.get(), static_cast<int>(left),
                                                          static_cast<int>(right))) *
         scale;
}

Glyph Font::Rasterise(uint32_t codepoint, int pixelSize) {
  stbtt_fontinfo* info = info_.get();
  const int index = stbtt_FindGlyphIndex(info, static_cast<int>(codepoint));  // 0: the box
  const float scale = stbtt_ScaleForMappingEmToPixels(info, static_cast<float>(pixelSize));
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(info, index, &advance, &bearing);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(info, index, scale, scale, &x0, &y0, &x1, &y1);
  Glyph g;
  g.advance = advance * scale;
  g.left = static_cast<float>(x0);
  g.top = static_cast<float>(-y0);  // stb measures down from the baseline
  const int w = x1 - x0, h = y1 - y0;
  // Blanks keep their advance but take no atlas space.
  if (w <= 0 || h <= 0) return g;
  int ax = 0, ay = 0;
  // The size is still 0 here, so a glyph without room moves the pen but has no bitmap.
  if (!Place(w + 2 * kPadding, h + 2 * kPadding, ax, ay)) return g;
  coverage_.assign(static_cast<size_t>(w) * h, 0);
  stbtt_MakeGlyphBitmap(info, coverage_.data(), w, h, w, scale, scale, index);
  g.width = w;
  g.height = h;
  g.atlasX = ax + kPadding;
  g.atlasY = ay + kPadding;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = atlas_.at(g.atlasX + x, g.atlasY + y);
      p[0] = p[1] = p[2] = 255;
      p[3] = coverage_[static_cast<size_t>(y) * w + x];
    }
  }
  ++atlas_.version;
  return g;
}

bool Font::Place(int w, int h, int& x, int& y) {
  if (w > kAtlasWidth) return false;
  // With shelfX_ at 1000, a block 30 wide would end at 1030, past 1024, so it starts a new shelf
  // below the tallest block of this one.
  if (shelfX_ + w > kAtlasWidth) {  // next shelf
    shelfY_ += shelfHeight_;
    shelfX_ = 0;
    shelfHeight_ = 0;
  }
  // A loop, because one doubling may not be enough for a tall block.
  while (shelfY_ + h > atlas_.height) {
    const int grown = atlas_.height * 2;
    if (grown > kMaxAtlasHeight) {
      if (!fullReported_)
        log::Error("FONT: [{}] glyph atlas is full ({}x{}); further glyphs are not drawn", path_,
                   kAtlasWidth, atlas_.height);
      fullReported_ = true;
      return false;
    }
    std::vector<uint8_t> old = std::move(atlas_.pixels);
    atlas_.Resize(kAtlasWidth, grown);
    std::memcpy(atlas_.pixels.data(), old.data(), old.size());  // same width: rows stay put
    ++growthCount_;
  }
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w;
  shelfHeight_ = std::max(shelfHeight_, h);
  return true;
}

}  // namespace cs
