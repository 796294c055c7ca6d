#include "engine/ui/text.h"

#include "engine/core/scene_object.h"
#include "engine/ui/font.h"
#include "engine/ui/ui_assets.h"

namespace cs {

void Text::DescribeFields(FieldVisitor& v) {
  DescribeGraphicFields(v);
  Field(v, "text", text);
  Field(v, "font", font);
  Field(v, "fontSize", fontSize, {0.5, 1024});
  Field(v, "alignment", alignment);
  Field(v, "horizontalOverflow", horizontalOverflow);
  Field(v, "verticalOverflow", verticalOverflow);
  Field(v, "lineSpacing", lineSpacing);
}

TextStyle Text::Style() const {
  return {fontSize, alignment, horizontalOverflow, verticalOverflow, lineSpacing};
}

Font* Text::ResolvedFont(UiAssets& assets) {
  if (!fontResolved_ || resolvedFontName_ != font) {
    font_ = assets.GetFont(font, object().Path());
    resolvedFontName_ = font;
    fontResolved_ = true;
  }
  return font_;
}

void Text::Paint(UiPaintContext& ctx) {
  Font* f = ResolvedFont(ctx.assets);
  if (!f) return;
  const TextStyle style = Style();
  if (f != builtFont_ || text != builtText_ || !(style == builtStyle_) ||
      !(ctx.rect == builtRect_) || ctx.canvasScale != builtScale_) {
    layout_ = LayoutText(*f, text, ctx.rect, style, ctx.canvasScale, glyphs_, scratch_);
    builtFont_ = f;
    builtText_ = text;
    builtStyle_ = style;
    builtRect_ = ctx.rect;
    builtScale_ = ctx.canvasScale;
  }
  const Color c = Multiply(color, ctx.tint);
  if (c.a <= 0.0f || glyphs_.empty()) return;
  const Image& atlas = f->atlas();
  const Vec2 texel(1.0f / static_cast<float>(atlas.width), 1.0f / static_cast<float>(atlas.height));
  ctx.painter.SetImage(&atlas, f->whiteUv());
  for (const GlyphQuad& q : glyphs_) {
    const UiRect& r = q.rect;
    const Vec2 corners[4] = {ctx.toScreen.Apply(r.min()), ctx.toScreen.Apply({r.x, r.y + r.height}),
                             ctx.toScreen.Apply(r.max()), ctx.toScreen.Apply({r.x + r.width, r.y})};
    const float u0 = static_cast<float>(q.atlasX) * texel.x;
    const float u1 = static_cast<float>(q.atlasX + q.width) * texel.x;
    const float v0 = static_cast<float>(q.atlasY) * texel.y;
    const float v1 = static_cast<float>(q.atlasY + q.height) * texel.y;
    const Vec2 uvs[4] = {{u0, v1}, {u0, v0}, {u1, v0}, {u1, v1}};
    ctx.painter.AddQuad(corners, uvs, c);
  }
}

}  // namespace cs
