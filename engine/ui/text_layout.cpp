#include "engine/ui/text_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/font.h"

namespace cs {
namespace {

constexpr uint32_t kReplacement = 0xFFFD;

using Line = TextLayoutScratch::Line;

// Advances of a run of code points, in reference units; kerning applies inside the run only.
struct Measure {
  const std::vector<float>& advance;
  const std::vector<float>& kern;  // kern[i]: between code point i-1 and i
  float Width(size_t begin, size_t end) const {
    float w = 0;
    for (size_t i = begin; i < end; ++i)
      w += advance[i] + (i > begin ? kern[i] : 0.0f);
    return w;
  }
};

bool IsSpace(uint32_t c) {
  return c == ' ' || c == '\t';
}

// Drops trailing spaces: they neither show nor count for alignment.
Line Trimmed(const std::vector<uint32_t>& cps, size_t begin, size_t end) {
  while (end > begin && IsSpace(cps[end - 1]))
    --end;
  return {begin, end};
}

// Returns how many of the breaks were made by wrapping.
int BreakLines(const std::vector<uint32_t>& cps, const Measure& m, bool wrap, float maxWidth,
               std::vector<Line>& lines) {
  int wrapped = 0;
  size_t start = 0;
  size_t lastSpace = SIZE_MAX;
  float x = 0;
  for (size_t i = 0; i < cps.size(); ++i) {
    const uint32_t c = cps[i];
    if (c == '\n') {
      lines.push_back(Trimmed(cps, start, i));
      start = i + 1, x = 0, lastSpace = SIZE_MAX;
      continue;
    }
    const float step = m.advance[i] + (i > start ? m.kern[i] : 0.0f);
    if (wrap && i > start && x + step > maxWidth) {
      ++wrapped;
      if (IsSpace(c)) {  // the break falls on a space: it goes with the break
        lines.push_back(Trimmed(cps, start, i));
        start = i + 1, x = 0, lastSpace = SIZE_MAX;
        continue;
      }
      if (lastSpace != SIZE_MAX) {
        lines.push_back(Trimmed(cps, start, lastSpace));
        start = lastSpace + 1;
      } else {  // one word wider than the line: cut it here
        lines.push_back({start, i});
        start = i;
      }
      lastSpace = SIZE_MAX;
      x = m.Width(start, i);
    }
    if (IsSpace(c)) lastSpace = i;
    x += i > start ? step : m.advance[i];
  }
  lines.push_back(Trimmed(cps, start, cps.size()));
  return wrapped;
}

float AlignFactorX(TextAnchor a) {
  const int column = static_cast<int>(a) % 3;
  return column * 0.5f;
}

// 0 for the upper row, 0.5 middle, 1 lower: how much of the free height goes above the text.
float AlignFactorY(TextAnchor a) {
  const int row = static_cast<int>(a) / 3;
  return row * 0.5f;
}

}  // namespace

void DecodeUtf8(std::string_view s, std::vector<uint32_t>& out) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    size_t extra = 0;
    uint32_t c = 0;
    if ((b0 & 0xE0) == 0xC0) {
      extra = 1, c = b0 & 0x1Fu;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2, c = b0 & 0x0Fu;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3, c = b0 & 0x07u;
    }
    bool ok = extra > 0 && i + extra < s.size();
    for (size_t k = 1; ok && k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      ok = (b & 0xC0) == 0x80;
      c = (c << 6) | (b & 0x3Fu);
    }
    if (!ok) {  // a stray or cut-off byte: show one replacement and resync on the next byte
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    out.push_back(c);
    i += extra + 1;
  }
}

TextLayoutResult LayoutText(Font& font, std::string_view utf8, const UiRect& rect,
                            const TextStyle& style, float pixelScale, std::vector<GlyphQuad>& out,
                            TextLayoutScratch& scratch) {
  out.clear();
  TextLayoutResult result;
  if (!(style.fontSize > 0) || utf8.empty()) return result;
  const int px = Font::ClampPixelSize(style.fontSize * pixelScale);
  const float k = style.fontSize / static_cast<float>(px);  // reference units per raster pixel
  const FontMetrics metrics = font.Metrics(px);
  const float lineHeight = metrics.lineHeight() * k * style.lineSpacing;
  const float ascent = metrics.ascent * k;

  std::vector<uint32_t>& cps = scratch.codepoints;
  cps.clear();
  DecodeUtf8(utf8, cps);
  std::vector<float>& advance = scratch.advance;
  std::vector<float>& kern = scratch.kern;
  advance.assign(cps.size(), 0.0f);
  kern.assign(cps.size(), 0.0f);
  for (size_t i = 0; i < cps.size(); ++i) {
    advance[i] = font.GetGlyph(cps[i], px).advance * k;
    if (i > 0) kern[i] = font.Kerning(cps[i - 1], cps[i], px) * k;
  }
  const Measure measure{advance, kern};
  std::vector<Line>& lines = scratch.lines;
  lines.clear();
  result.wrappedBreaks = BreakLines(
      cps, measure, style.horizontalOverflow == HorizontalOverflow::kWrap, rect.width, lines);
  if (style.verticalOverflow == VerticalOverflow::kTruncate && lineHeight > 0) {
    // A hair of slack so that a box sized to exactly n lines shows n lines despite rounding.
    const auto fit = static_cast<size_t>(std::floor((rect.height + 0.01f) / lineHeight));
    if (lines.size() > fit) {
      result.droppedLines = static_cast<int>(lines.size() - fit);
      lines.resize(fit);
    }
  }

  const float blockHeight = lineHeight * static_cast<float>(lines.size());
  const float top =
      rect.y + rect.height - (rect.height - blockHeight) * AlignFactorY(style.alignment);
  for (size_t l = 0; l < lines.size(); ++l) {
    const Line& line = lines[l];
    const float width = measure.Width(line.begin, line.end);
    result.size.x = std::max(result.size.x, width);
    float pen = rect.x + (rect.width - width) * AlignFactorX(style.alignment);
    const float baseline = top - lineHeight * static_cast<float>(l) - ascent;
    for (size_t i = line.begin; i < line.end; ++i) {
      if (i > line.begin) pen += kern[i];
      const Glyph& g = font.GetGlyph(cps[i], px);
      if (g.width > 0) {
        const float h = g.height * k;
        out.push_back({{pen + g.left * k, baseline + g.top * k - h, g.width * k, h},
                       g.atlasX,
                       g.atlasY,
                       g.width,
                       g.height});
      }
      pen += advance[i];
    }
  }
  result.lineCount = static_cast<int>(lines.size());
  result.size.y = blockHeight;
  return result;
}

}  // namespace cs
