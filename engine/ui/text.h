#pragma once
// Text: a label drawn with a TrueType font inside its object's rectangle.
//
// - `fontSize` is in reference px (the em size on the 1080×1920 reference canvas); glyphs are
//   rasterised at the size they cover on screen, so labels stay sharp on any phone.
// - `font` names a file under content/fonts/ ("" = the shipped DejaVu Sans Bold); an unreadable
//   font logs one error line and the default one is used.
// - The glyph quads are rebuilt only when the text, font, style, rectangle or screen scale
//   changed since the last frame; otherwise drawing a label copies its cached quads.
// - An outline (`outlineWidth` > 0) draws the cached glyphs again in `outlineColor`, offset by
//   the width in eight directions, under the letters; a shadow (`shadowOffset` not zero) draws
//   them once more in `shadowColor`, offset, under the outline. Both share the letters' batch
//   and are made from the cached quads while drawing, so they cost vertices, not memory or
//   rebuilds. Their alpha is multiplied by the letters' own (a fading label fades whole).
// - Fields may be written directly; SetText is the usual way.

#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/text_layout.h"

namespace cs {

class Font;

class Text final : public Graphic {
 public:
  CS_COMPONENT(Text)

  std::string text;
  std::string font;     ///< file under content/fonts/, extension optional; "" = default font
  float fontSize = 36;  ///< [Units: reference px] [Limit: > 0]
  TextAnchor alignment = TextAnchor::kUpperLeft;
  HorizontalOverflow horizontalOverflow = HorizontalOverflow::kWrap;
  VerticalOverflow verticalOverflow = VerticalOverflow::kTruncate;
  float lineSpacing = 1;
  Color outlineColor{0, 0, 0, 1};
  float outlineWidth = 0;  ///< [Units: reference px] [Limit: >= 0] 0 = no outline
  Color shadowColor{0, 0, 0, 0.5f};
  Vec2 shadowOffset{0, 0};  ///< [Units: reference px, y up] {0, 0} = no shadow

  void DescribeFields(FieldVisitor& v) override;

  void SetText(std::string_view value) { text.assign(value); }

  /// Glyphs of the latest layout, in local space (tests, layout helpers).
  const std::vector<GlyphQuad>& glyphs() const { return glyphs_; }
  /// Lines and size of the latest layout.
  const TextLayoutResult& layoutResult() const { return layout_; }

  void Paint(UiPaintContext& context) override;
  void RecordLayoutInputs(UiLayoutInputs& inputs) const override;

 private:
  Font* ResolvedFont(UiAssets& assets);
  TextStyle Style() const;
  struct MappedGlyph {
    Vec2 corners[4];  // on screen: lower-left, upper-left, upper-right, lower-right
    Vec2 uvs[4];
  };
  // The cached glyphs mapped to the screen for this frame (outline copies reuse them).
  void MapGlyphs(const UiPaintContext& context, const Font& font);
  // The mapped glyphs, each moved by `offset` (local units), in `color`.
  void PaintGlyphs(UiPaintContext& context, Vec2 offset, const Color& color);

  std::vector<GlyphQuad> glyphs_;
  std::vector<MappedGlyph> mapped_;
  TextLayoutResult layout_;
  TextLayoutScratch scratch_;
  // What the glyphs were built from; any difference rebuilds them.
  std::string builtText_;
  TextStyle builtStyle_;
  UiRect builtRect_;
  float builtScale_ = 0;
  Font* builtFont_ = nullptr;
  Font* font_ = nullptr;
  std::string resolvedFontName_;
  bool fontResolved_ = false;
};

}  // namespace cs
