#pragma once
// LayoutGroup: arranges the active children of a UI object in a row or a column, in child order
// (a shot counter whose icons are added and removed at run time, a row of menu buttons).
//
// - Each child keeps the size its own RectTransform gives it; the group drives the child's
//   anchors (to the group's upper-left corner) and anchoredPosition every frame, as common
//   engines' layout groups do, so those fields of a child are the group's to set.
// - `padding` insets the group's rectangle; the children's block is placed inside it by
//   `childAlignment` (its column for a row, its row for a column); `spacing` separates them.
// - Children without a RectTransform, inactive ones, and ones whose destroy was asked for are
//   left out.

#include "engine/core/component.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_rect.h"

namespace cs {

class RectTransform;

enum class LayoutAxis : int32_t { kHorizontal, kVertical };

template <>
struct EnumTraits<LayoutAxis> {
  static constexpr EnumEntry kEntries[] = {{"Horizontal", 0}, {"Vertical", 1}};
};

class LayoutGroup final : public Component {
 public:
  CS_COMPONENT(LayoutGroup)

  LayoutAxis axis = LayoutAxis::kHorizontal;
  float spacing = 0;  ///< [Units: reference px] between neighbours
  Vec4 padding{0};    ///< [Units: reference px] left, right, top, bottom
  TextAnchor childAlignment = TextAnchor::kUpperLeft;

  void DescribeFields(FieldVisitor& v) override;

  /// Sets the anchors and positions of the children for the group's rectangle `rect` (its
  /// local rect). Called by the UI system before the children are laid out.
  void Arrange(const UiRect& rect);

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
};

}  // namespace cs
