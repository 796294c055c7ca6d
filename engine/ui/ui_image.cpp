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
}

const UiSprite& UiImage::ResolvedSprite(UiAssets& assets) {
  if (!resolved_ || resolvedName_ != sprite.name) {
    resolved_ = &assets.Sprite(sprite.name, object().Path());
    resolvedName_ = sprite.name;
  }
  return *resolved_;
}

void UiImage::SetNativeSize() {
  UiSystem* ui = world().GetSystem<UiSystem>();
  if (!ui || sprite.name.empty()) return;
  const UiSprite& s = ResolvedSprite(ui->assets());
  RectTransform& rt = RequireRectTransform(object());
  rt.anchorMax = rt.anchorMin;
  rt.sizeDelta = s.size;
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
    const Vec2 uvs[4] = {{uv.x, uv.w}, {uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}};
    ctx.painter.AddQuad(corners, uvs, c);
    return;
  }
  const FillPolygon fill = ComputeFill(fillMethod, fillOrigin, fillAmount, fillClockwise);
  if (fill.count < 3) return;
  uint32_t first = 0;
  for (int i = 0; i < fill.count; ++i) {
    const Vec2 f = fill.points[static_cast<size_t>(i)];
    const Vec2 local = r.min() + f * r.size();
    const Vec2 texel(uv.x + (uv.z - uv.x) * f.x, uv.w + (uv.y - uv.w) * f.y);
    const uint32_t index = ctx.painter.AddVertex(ctx.toScreen.Apply(local), texel, c);
    if (i == 0) first = index;
  }
  for (int i = 1; i + 1 < fill.count; ++i)
    ctx.painter.AddTriangle(first, first + static_cast<uint32_t>(i),
                            first + static_cast<uint32_t>(i) + 1);
}

}  // namespace cs
