#pragma once
// Text: a label drawn with a TrueType font inside its object's rectangle.
//
// - `fontSize` is in reference px (the em size on the 1080×1920 reference canvas); glyphs are
//   rasterised at the size they cover on screen, so labels stay sharp on any phone.
// - `font` names a file under content/fonts/ ("" = the shipped DejaVu Sans Bold); an unreadable
//   font logs one error line and the default one is used.
// - The glyph quads are rebuilt only when the text, font, style, rectangle or screen scale
//   changed since the last frame; otherwise drawing a label copies its cached quads.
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

  void DescribeFields(FieldVisitor& v) override;

  void SetText(std::string_view value) { text.assign(value); }

  /// Glyphs of the latest layout, in local space (tests, layout helpers).
  const std::vector<GlyphQuad>& glyphs() const { return glyphs_; }
  /// Lines and size of the latest layout.
  const TextLayoutResult& layoutResult() const { return layout_; }

  void Paint(UiPaintContext& context) override;

 private:
  Font* ResolvedFont(UiAssets& assets);
  TextStyle Style() const;

  std::vector<GlyphQuad> glyphs_;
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
