/*
 * Turns a string into textured quads in two stages, so that a steady label skips the costly one.
 * Paint looks up the font, lays the glyphs out in local space only if something they depend on
 * changed, then maps them to the screen on every call. The shadow, outline and letter passes all
 * read that one mapped array, so MapGlyphs has to run before the first PaintGlyphs.
 */
#include "engine/ui/text.h"

#include "engine/core/scene_object.h"
#include "engine/ui/font.h"
#include "engine/ui/ui_assets.h"

namespace cs {
namespace {

// An outline or shadow colour under the canvas groups' and button's tint, and as transparent as
// the letters themselves (`lettersAlpha`: their alpha after the tint).
Color WithAlpha(const Color& own, const Color& tint, float lettersAlpha) {
  Color c = Multiply(own, tint);
  // Replaces the alpha that Multiply produced, so the tint's alpha counts once, through the
  // letters: an own alpha of 0.5 with letters at 0.4 gives 0.2.
  c.a = own.a * lettersAlpha;
  return c;
}

}  // namespace

void Text::DescribeFields(FieldVisitor& v) {
  DescribeGraphicFields(v);
  Field(v, "text", text);
  Field(v, "font", font);
  Field(v, "fontSize", fontSize, {0.5, 1024});
  Field(v, "alignment", alignment);
  Field(v, "horizontalOverflow", horizontalOverflow);
  Field(v, "verticalOverflow", verticalOverflow);
  Field(v, "lineSpacing", lineSpacing);
  Field(v, "outlineColor", outlineColor);
  Field(v, "outlineWidth", outlineWidth, {0, 64});
  Field(v, "shadowColor", shadowColor);
  Field(v, "shadowOffset", shadowOffset);
}

TextStyle Text::Style() const {
  return {fontSize, alignment, horizontalOverflow, verticalOverflow, lineSpacing};
}

Font* Text::ResolvedFont(UiAssets& assets) {
  // The flag forces the first lookup, because an empty `font` already equals the initial
  // resolvedFontName_. A null result is cached too and is not retried until the name changes.
  if (!fontResolved_ || resolvedFontName_ != font) {
    font_ = assets.GetFont(font, object().Path());
    resolvedFontName_ = font;
    fontResolved_ = true;
  }
  return font_;
}

// A new field that affects Paint must be recorded here as well, or changing it alone could leave
// the previous pass's drawing in place.
void Text::RecordLayoutInputs(UiLayoutInputs& in) const {
  in.AddString(text);
  in.AddString(font);
  in.Add(fontSize);
  in.Add(alignment);
  in.Add(horizontalOverflow);
  in.Add(verticalOverflow);
  in.Add(lineSpacing);
  in.Add(outlineColor);
  in.Add(outlineWidth);
  in.Add(shadowColor);
  in.Add(shadowOffset);
}

void Text::Paint(UiPaintContext& ctx) {
  Font* f = ResolvedFont(ctx.assets);
  if (!f) return;
  const TextStyle style = Style();
  // Colours, outline and shadow are not compared because they don't affect glyph placement.
  // builtFont_ starts null, so the first paint with a font always builds.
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
  // Comes after the layout, so glyphs() and layoutResult() are current even for a fully
  // transparent label.
  if (c.a <= 0.0f || glyphs_.empty()) return;
  ctx.painter.SetImage(&f->atlas(), f->whiteUv());
  MapGlyphs(ctx, *f);
  if (shadowOffset != Vec2(0) && shadowColor.a > 0)
    PaintGlyphs(ctx, shadowOffset, WithAlpha(shadowColor, ctx.tint, c.a));
  if (outlineWidth > 0 && outlineColor.a > 0) {
    // Eight directions around the letter: even enough for outlines up to a few screen pixels.
    constexpr float kDiagonal = 0.70710678f;
    static constexpr Vec2 kDirections[8] = {
        {1, 0},  {kDiagonal, kDiagonal},   {0, 1},  {-kDiagonal, kDiagonal},
        {-1, 0}, {-kDiagonal, -kDiagonal}, {0, -1}, {kDiagonal, -kDiagonal}};
    const Color outline = WithAlpha(outlineColor, ctx.tint, c.a);
    for (const Vec2& d : kDirections)
      PaintGlyphs(ctx, d * outlineWidth, outline);
  }
  PaintGlyphs(ctx, {0, 0}, c);
}

void Text::MapGlyphs(const UiPaintContext& ctx, const Font& f) {
  const Image& atlas = f.atlas();
  const Vec2 texel(1.0f / static_cast<float>(atlas.width), 1.0f / static_cast<float>(atlas.height));
  // Sized like the glyphs: it grows only when they do, never in a steady frame.
  mapped_.resize(glyphs_.size());
  for (size_t i = 0; i < glyphs_.size(); ++i) {
    const GlyphQuad& q = glyphs_[i];
    const UiRect& r = q.rect;
    MappedGlyph& m = mapped_[i];
    m.corners[0] = ctx.toScreen.Apply(r.min());
    m.corners[1] = ctx.toScreen.Apply({r.x, r.y + r.height});
    m.corners[2] = ctx.toScreen.Apply(r.max());
    m.corners[3] = ctx.toScreen.Apply({r.x + r.width, r.y});
    // Quads store atlas pixels, so they are scaled by the atlas size here: x 128 in a 512-wide
    // atlas gives u 0.25.
    const float u0 = static_cast<float>(q.atlasX) * texel.x;
    const float u1 = static_cast<float>(q.atlasX + q.width) * texel.x;
    const float v0 = static_cast<float>(q.atlasY) * texel.y;
    const float v1 = static_cast<float>(q.atlasY + q.height) * texel.y;
    // The smaller v goes with the upper corners, since atlas rows run downwards while local y runs
    // up.
    m.uvs[0] = {u0, v1}, m.uvs[1] = {u0, v0}, m.uvs[2] = {u1, v0}, m.uvs[3] = {u1, v1};
  }
}

void Text::PaintGlyphs(UiPaintContext& ctx, Vec2 offset, const Color& c) {
  // The local offset as a move on screen (the mapping is affine: one vector for every corner).
  const Vec2 shift = ctx.toScreen.axisX * offset.x + ctx.toScreen.axisY * offset.y;
  for (const MappedGlyph& m : mapped_) {
    const Vec2 corners[4] = {m.corners[0] + shift, m.corners[1] + shift, m.corners[2] + shift,
                             m.corners[3] + shift};
    ctx.painter.AddQuad(corners, m.uvs, c);
  }
}

}  // namespace cs
