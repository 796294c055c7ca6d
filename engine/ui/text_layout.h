#pragma once
// Text layout: places the glyphs of a UTF-8 text inside a rectangle, with line breaks, word
// wrapping and nine-way alignment.
//
// - Sizes are reference units (the canvas's reference pixels); the font size is the em size.
// - Glyphs are rasterised at fontSize × pixelScale pixels (the size they cover on screen), so
//   text is sharp at any screen size; the layout itself does not depend on pixelScale except
//   for rounding of the raster size.
// - Lines break at "\n"; with wrapping, also before a word that would cross the right edge (at
//   the last space; a word wider than the whole line is cut between letters). Spaces at a break
//   are dropped.
// - Vertical truncation keeps only the lines that fit in the rectangle's height entirely.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/field.h"
#include "engine/ui/ui_rect.h"

namespace cs {

class Font;

enum class TextAnchor : int32_t {
  kUpperLeft,
  kUpperCenter,
  kUpperRight,
  kMiddleLeft,
  kMiddleCenter,
  kMiddleRight,
  kLowerLeft,
  kLowerCenter,
  kLowerRight,
};

enum class HorizontalOverflow : int32_t { kWrap, kOverflow };
enum class VerticalOverflow : int32_t { kTruncate, kOverflow };

template <>
struct EnumTraits<TextAnchor> {
  static constexpr EnumEntry kEntries[] = {
      {"UpperLeft", 0},  {"UpperCenter", 1},  {"UpperRight", 2},
      {"MiddleLeft", 3}, {"MiddleCenter", 4}, {"MiddleRight", 5},
      {"LowerLeft", 6},  {"LowerCenter", 7},  {"LowerRight", 8},
  };
};
template <>
struct EnumTraits<HorizontalOverflow> {
  static constexpr EnumEntry kEntries[] = {{"Wrap", 0}, {"Overflow", 1}};
};
template <>
struct EnumTraits<VerticalOverflow> {
  static constexpr EnumEntry kEntries[] = {{"Truncate", 0}, {"Overflow", 1}};
};

struct TextStyle {
  float fontSize = 36;  ///< [Units: reference px] em size
  TextAnchor alignment = TextAnchor::kUpperLeft;
  HorizontalOverflow horizontalOverflow = HorizontalOverflow::kWrap;
  VerticalOverflow verticalOverflow = VerticalOverflow::kTruncate;
  float lineSpacing = 1;  ///< multiplies the font's line height
  bool operator==(const TextStyle&) const = default;
};

/// One glyph to draw: where (local space) and which texels of the font's atlas.
struct GlyphQuad {
  UiRect rect;  ///< [Units: reference px, y up] in the text's local space
  int atlasX = 0;
  int atlasY = 0;
  int width = 0;  ///< [Units: atlas texels]
  int height = 0;
};

struct TextLayoutResult {
  int lineCount = 0;      ///< lines shown (after truncation)
  int wrappedBreaks = 0;  ///< line breaks made by wrapping (not by "\n"), shown or not
  int droppedLines = 0;   ///< lines cut off by vertical truncation
  Vec2 size{0, 0};        ///< [Units: reference px] widest line × lines' height

  /// Everything shows, on the lines the text asked for: nothing wrapped, nothing cut, and (for
  /// overflowing texts) no line wider than `width` or block taller than `height`. A tolerance
  /// of a hundredth of a reference px absorbs rounding.
  bool FitsUnbroken(Vec2 box) const {
    return wrappedBreaks == 0 && droppedLines == 0 && size.x <= box.x + 0.01f &&
           size.y <= box.y + 0.01f;
  }
};

/// Working memory of LayoutText, kept by its caller so that laying a text out again (a counter
/// that changes) reuses it instead of allocating.
struct TextLayoutScratch {
  struct Line {
    size_t begin = 0;
    size_t end = 0;  ///< one past the last code point drawn
  };
  std::vector<uint32_t> codepoints;
  std::vector<float> advance;
  std::vector<float> kern;  ///< kern[i]: between code points i-1 and i
  std::vector<Line> lines;
};

/// Lays `utf8` out inside `rect` and replaces the contents of `out` with its glyphs. Rasterises
/// glyphs the font does not have yet. `pixelScale`: screen px per reference unit.
TextLayoutResult LayoutText(Font& font, std::string_view utf8, const UiRect& rect,
                            const TextStyle& style, float pixelScale, std::vector<GlyphQuad>& out,
                            TextLayoutScratch& scratch);

/// Decodes UTF-8 into code points, invalid bytes as U+FFFD. Appends to `out`.
void DecodeUtf8(std::string_view utf8, std::vector<uint32_t>& out);

}  // namespace cs
