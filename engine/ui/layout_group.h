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
// - `fitToChildren`: the group's own length along its axis becomes padding + children +
//   spacing, set before the group is laid out (so an image on the group, a backing plate, hugs
//   a row whose children come and go in the same frame). With no child it shrinks to 0. The
//   group's sizeDelta along the axis is then the group's to set.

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
  bool fitToChildren = false;  ///< size the group along its axis to its children

  void DescribeFields(FieldVisitor& v) override;

  /// Sets the anchors and positions of the children for the group's rectangle `rect` (its
  /// local rect). Called by the UI system before the children are laid out.
  void Arrange(const UiRect& rect);
  /// With fitToChildren: sets the group's sizeDelta along the axis so that, inside
  /// `parentRect`, it is as long as its children need. Called by its RectTransform before it
  /// is laid out.
  void FitToChildren(RectTransform& rt, const UiRect& parentRect) const;

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
};

}  // namespace cs
