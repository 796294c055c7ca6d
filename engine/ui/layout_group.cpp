#include "engine/ui/layout_group.h"

#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"

namespace cs {
namespace {

RectTransform* Arranged(SceneObject& child) {
  if (!child.activeInHierarchy() || child.destroyRequested()) return nullptr;
  return child.GetComponent<RectTransform>();
}

// The size a child has under its own anchors inside `parent`.
Vec2 OwnSize(const RectTransform& rt, const UiRect& parent) {
  return (rt.anchorMax - rt.anchorMin) * parent.size() + rt.sizeDelta;
}

}  // namespace

void LayoutGroup::DescribeFields(FieldVisitor& v) {
  Field(v, "axis", axis);
  Field(v, "spacing", spacing);
  Field(v, "padding", padding);
  Field(v, "childAlignment", childAlignment);
  Field(v, "fitToChildren", fitToChildren);
}

void LayoutGroup::FitToChildren(RectTransform& rt, const UiRect& parentRect) const {
  if (!fitToChildren) return;
  const SceneObject& o = object();
  const int along = axis == LayoutAxis::kHorizontal ? 0 : 1;
  float length = 0;
  int count = 0;
  for (size_t i = 0; i < o.childCount(); ++i) {
    if (RectTransform* child = Arranged(*o.child(i))) {
      // Children the group placed before have fixed sizes; a new one is measured in the
      // group's rectangle of the latest layout.
      length += OwnSize(*child, rt.rect())[along];
      ++count;
    }
  }
  if (count > 0) {
    const float pad = along == 0 ? padding.x + padding.y : padding.z + padding.w;
    length += pad + spacing * static_cast<float>(count - 1);
  }
  rt.sizeDelta[along] = length - (rt.anchorMax - rt.anchorMin)[along] * parentRect.size()[along];
}

void LayoutGroup::Arrange(const UiRect& rect) {
  SceneObject& o = object();
  const int along = axis == LayoutAxis::kHorizontal ? 0 : 1;
  const int across = 1 - along;
  const Vec2 inner(rect.width - padding.x - padding.y, rect.height - padding.z - padding.w);
  // Alignment as fractions from the upper-left corner: x to the right, y downwards.
  const Vec2 align(static_cast<float>(static_cast<int>(childAlignment) % 3) * 0.5f,
                   static_cast<float>(static_cast<int>(childAlignment) / 3) * 0.5f);
  float total = 0;
  int count = 0;
  for (size_t i = 0; i < o.childCount(); ++i) {
    if (RectTransform* rt = Arranged(*o.child(i))) {
      total += OwnSize(*rt, rect)[along];
      ++count;
    }
  }
  if (count == 0) return;
  total += spacing * static_cast<float>(count - 1);
  // Distances from the padded upper-left corner, measured rightwards and downwards.
  float cursor = (inner[along] - total) * align[along];
  for (size_t i = 0; i < o.childCount(); ++i) {
    RectTransform* rt = Arranged(*o.child(i));
    if (!rt) continue;
    const Vec2 size = OwnSize(*rt, rect);
    Vec2 offset;  // the child's upper-left corner from the padded upper-left corner
    offset[along] = cursor;
    offset[across] = (inner[across] - size[across]) * align[across];
    cursor += size[along] + spacing;
    rt->anchorMin = rt->anchorMax = Vec2(0, 1);
    rt->sizeDelta = size;
    rt->anchoredPosition = {padding.x + offset.x + rt->pivot.x * size.x,
                            -(padding.z + offset.y + (1 - rt->pivot.y) * size.y)};
  }
}

void LayoutGroup::OnCreated() {
  RequireRectTransform(object());
}

void LayoutGroup::OnEnabled() {
  RectTransform& rt = RequireRectTransform(object());
  if (!rt.layoutGroup_) rt.layoutGroup_ = this;
}

void LayoutGroup::OnDisabled() {
  auto* rt = object().GetComponent<RectTransform>();
  if (rt && rt->layoutGroup_ == this) rt->layoutGroup_ = nullptr;
}

}  // namespace cs
