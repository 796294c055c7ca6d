#pragma once
// Font: a TrueType font and the glyph atlas it rasterises into on demand.
//
// - Glyphs are rasterised (stb_truetype) the first time a text needs them at a pixel size, into
//   one atlas image per font: white texels whose alpha is the coverage (straight alpha), with a
//   pixel of padding so that filtering never bleeds between neighbours.
// - The atlas grows in height (its width stays) when it fills; glyph rectangles stay where they
//   are, so texture coordinates are computed from pixels and the atlas's current size. Each
//   change bumps the image's `version`. Past the largest height, new glyphs draw nothing (one
//   error line). A small white block at the atlas's corner serves plain-colour draws.
// - Sizes are the em size in pixels, clamped to 1..kMaxPixelSize; larger texts scale up the
//   largest raster.
// - Rasterising allocates; a glyph that is already in the atlas costs one hash lookup.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/asset/image.h"
#include "engine/core/math.h"

struct stbtt_fontinfo;

namespace cs {

/// Vertical metrics at one pixel size. [Units: px, y up from the baseline]
struct FontMetrics {
  float ascent = 0;   ///< top of the tallest glyphs, > 0
  float descent = 0;  ///< bottom of the lowest glyphs, < 0
  float lineGap = 0;  ///< extra space between lines
  float lineHeight() const { return ascent - descent + lineGap; }
};

/// One rasterised glyph. [Units: px at its pixel size]
struct Glyph {
  float advance = 0;  ///< pen advance to the next glyph
  float left = 0;     ///< bitmap's left edge right of the pen
  float top = 0;      ///< bitmap's top edge above the baseline
  int width = 0;      ///< bitmap size; 0 for blanks (a space)
  int height = 0;
  int atlasX = 0;  ///< bitmap's top-left texel in the atlas
  int atlasY = 0;
};

class Font {
 public:
  static constexpr int kMaxPixelSize = 256;
  static constexpr int kAtlasWidth = 1024;
  static constexpr int kMaxAtlasHeight = 4096;

  /// Reads a TrueType file. On failure returns nullptr and sets `error` ("<path>: <reason>").
  static std::unique_ptr<Font> Load(const std::string& path, std::string& error);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& path() const { return path_; }
  const Image& atlas() const { return atlas_; }
  /// Texture coordinates of an opaque white texel of the atlas (plain-colour draws use it to
  /// share the text's batch).
  Vec2 whiteUv() const;
  /// How often the atlas has grown (texture coordinates computed before a growth are stale).
  uint32_t growthCount() const { return growthCount_; }

  /// `pixelSize` clamped to 1..kMaxPixelSize.
  static int ClampPixelSize(float pixelSize);
  FontMetrics Metrics(int pixelSize) const;
  /// The glyph of `codepoint` (the font's missing-glyph box when it has none), rasterised now if
  /// it is not in the atlas yet.
  const Glyph& GetGlyph(uint32_t codepoint, int pixelSize);
  /// Extra advance between two glyphs (usually <= 0).
  float Kerning(uint32_t left, uint32_t right, int pixelSize) const;

 private:
  Font();
  Glyph Rasterise(uint32_t codepoint, int pixelSize);
  // Finds room for a w×h block; grows the atlas when needed. False when it is full.
  bool Place(int w, int h, int& x, int& y);

  std::string path_;
  std::vector<unsigned char> data_;  // the file; stb_truetype reads it in place
  std::unique_ptr<stbtt_fontinfo> info_;
  Image atlas_;
  std::unordered_map<uint64_t, Glyph> glyphs_;  // key: codepoint << 16 | pixel size
  std::vector<unsigned char> coverage_;         // scratch bitmap of one glyph
  int shelfX_ = 0;  // packing: glyphs fill rows ("shelves") left to right
  int shelfY_ = 0;
  int shelfHeight_ = 0;
  uint32_t growthCount_ = 0;
  bool fullReported_ = false;
};

}  // namespace cs
