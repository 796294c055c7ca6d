/*
 * Draws a rectangle as textured triangles in one of three ways: one quad, a polygon cut to a fill
 * amount, or a grid of up to nine quads. Paint multiplies the colour by the inherited tint, looks
 * the sprite up, and selects its image in the painter before adding any geometry. Positions are
 * worked out in local space with y up and mapped by toScreen, while texture v runs down, so each
 * path pairs the rectangle's bottom with the sprite's bottom edge. Paint runs only when the UI
 * system sees a changed input, which makes RecordLayoutInputs its necessary counterpart.
 */
#include "engine/ui/ui_image.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_assets.h"
#include "engine/ui/ui_system.h"

namespace cs {

void UiImage::DescribeFields(FieldVisitor& v) {
  DescribeGraphicFields(v);
  Field(v, "sprite", sprite);
  Field(v, "type", type);
  Field(v, "fillMethod", fillMethod);
  Field(v, "fillOrigin", fillOrigin);
  Field(v, "fillAmount", fillAmount);
  Field(v, "fillClockwise", fillClockwise);
  Field(v, "sliceBorder", sliceBorder);
  Field(v, "sliceScale", sliceScale, {0.01, 100});
}

const UiSprite& UiImage::ResolvedSprite(UiAssets& assets) {
  // The name is compared on each call because sprite is a public field that can change without
  // notice. The kept pointer refers to an entry in the assets' cache, so an unchanged name costs
  // no map lookup.
  if (!resolved_ || resolvedName_ != sprite.name) {
    resolved_ = &assets.Sprite(sprite.name, object().Path());
    resolvedName_ = sprite.name;
  }
  return *resolved_;
}

// A name that cannot be resolved still resizes the rectangle, to the 64×64 size given to the
// checker.
void UiImage::SetNativeSize() {
  UiSystem* ui = world().GetSystem<UiSystem>();
  if (!ui || sprite.name.empty()) return;
  const UiSprite& s = ResolvedSprite(ui->assets());
  RectTransform& rt = RequireRectTransform(object());
  rt.anchorMax = rt.anchorMin;
  rt.sizeDelta = s.size;
}

// Has to cover every field of this class that Paint reads: one left out could change without the
// UI being drawn again. The colour and raycastTarget are recorded by UiSystem::RecordNode.
void UiImage::RecordLayoutInputs(UiLayoutInputs& in) const {
  in.AddString(sprite.name);
  in.Add(type);
  in.Add(fillMethod);
  in.Add(fillOrigin);
  in.Add(fillAmount);
  in.Add(fillClockwise);
  in.Add(sliceBorder);
  in.Add(sliceScale);
}

void UiImage::Paint(UiPaintContext& ctx) {
  const Color c = Multiply(color, ctx.tint);
  if (c.a <= 0.0f) return;  // still hit by touches, just nothing to see
  const UiSprite& s = ResolvedSprite(ctx.assets);
  const UiRect& r = ctx.rect;
  const Vec4& uv = s.uv;  // left, top, right, bottom
  ctx.painter.SetImage(s.image);
  if (type == ImageType::kSimple) {
    const Vec2 corners[4] = {ctx.toScreen.Apply(r.min()), ctx.toScreen.Apply({r.x, r.y + r.height}),
                             ctx.toScreen.Apply(r.max()), ctx.toScreen.Apply({r.x + r.width, r.y})};
    // Same corner order as above: lower-left, upper-left, upper-right, lower-right. The lower
    // corners take uv.w, the sprite's bottom edge.
    const Vec2 uvs[4] = {{uv.x, uv.w}, {uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}};
    ctx.painter.AddQuad(corners, uvs, c);
    return;
  }
  if (type == ImageType::kSliced) return PaintSliced(ctx, s, c);
  const FillPolygon fill = ComputeFill(fillMethod, fillOrigin, fillAmount, fillClockwise);
  // Fewer than three points enclose no area, so nothing is drawn.
  if (fill.count < 3) return;
  uint32_t first = 0;
  for (int i = 0; i < fill.count; ++i) {
    const Vec2 f = fill.points[static_cast<size_t>(i)];
    const Vec2 local = r.min() + f * r.size();
    // The point f is a fraction of the rectangle with y up, so v starts at the bottom edge: with
    // uv (0, 0, 1, 1), f.y = 0.25 gives v = 0.75.
    const Vec2 texel(uv.x + (uv.z - uv.x) * f.x, uv.w + (uv.y - uv.w) * f.y);
    const uint32_t index = ctx.painter.AddVertex(ctx.toScreen.Apply(local), texel, c);
    if (i == 0) first = index;
  }
  // A fan around the first point: five points give triangles 0-1-2, 0-2-3 and 0-3-4. It relies on
  // the vertices above having consecutive indices.
  for (int i = 1; i + 1 < fill.count; ++i)
    ctx.painter.AddTriangle(first, first + static_cast<uint32_t>(i),
                            first + static_cast<uint32_t>(i) + 1);
}

void UiImage::PaintSliced(UiPaintContext& ctx, const UiSprite& s, const Color& c) {
  const UiRect& r = ctx.rect;
  const Vec4& uv = s.uv;  // left, top, right, bottom
  // Plain colour has a native size of 0×0; at least one texel keeps the divisions for du and dv
  // defined.
  const Vec2 texels = glm::max(s.size, Vec2(1));
  const Vec4 border = glm::max(sliceBorder, Vec4(0));
  // Borders in reference px; where the rectangle is smaller than two borders, both shrink.
  const float k = sliceScale > 0 ? sliceScale : 1;
  Vec2 lo(border.x * k, border.w * k), hi(border.y * k, border.z * k);  // left/bottom, right/top
  for (int axis = 0; axis < 2; ++axis) {
    const float sum = lo[axis] + hi[axis];
    const float room = axis == 0 ? r.width : r.height;
    // Each axis shrinks on its own and keeps the ratio of its borders: 20 and 40 in a width of 30
    // are halved to 10 and 20, leaving no middle column.
    if (sum > room && sum > 0) lo[axis] *= room / sum, hi[axis] *= room / sum;
  }
  // Grid lines across and up the rectangle, and the matching texture coordinates (v runs down).
  const float xs[4] = {r.x, r.x + lo.x, r.x + r.width - hi.x, r.x + r.width};
  const float ys[4] = {r.y, r.y + lo.y, r.y + r.height - hi.y, r.y + r.height};
  // Texture fraction per sprite texel, not per image texel: a sprite 64 texels wide with u from
  // 0.25 to 0.75 has du = 0.5 / 64, so a 16-texel left border ends at u = 0.375.
  const float du = (uv.z - uv.x) / texels.x, dv = (uv.w - uv.y) / texels.y;
  // Uses the unshrunk borders in texels, so a corner drawn smaller still shows its whole artwork.
  const float us[4] = {uv.x, uv.x + border.x * du, uv.z - border.y * du, uv.z};
  const float vs[4] = {uv.w, uv.w - border.w * dv, uv.y + border.z * dv, uv.y};
  for (int j = 0; j < 3; ++j) {
    // Empty rows and columns are skipped, as happens with a zero border or a centre used up by the
    // borders.
    if (ys[j + 1] <= ys[j]) continue;
    for (int i = 0; i < 3; ++i) {
      if (xs[i + 1] <= xs[i]) continue;
      const Vec2 corners[4] = {
          ctx.toScreen.Apply({xs[i], ys[j]}), ctx.toScreen.Apply({xs[i], ys[j + 1]}),
          ctx.toScreen.Apply({xs[i + 1], ys[j + 1]}), ctx.toScreen.Apply({xs[i + 1], ys[j]})};
      const Vec2 uvs[4] = {
          {us[i], vs[j]}, {us[i], vs[j + 1]}, {us[i + 1], vs[j + 1]}, {us[i + 1], vs[j]}};
      ctx.painter.AddQuad(corners, uvs, c);
    }
  }
}

}  // namespace cs
