#pragma once
// RectTransform: the rectangle of a UI object, placed by anchors inside its parent's rectangle.
//
// Authoring convention (the one designers know from common engines):
// - Units are reference units: pixels of the canvas's reference resolution (1080×1920), y up.
// - Anchors and pivot are fractions of a rectangle from its lower-left corner: (0, 0) is the
//   lower-left corner, (1, 1) the upper-right one, (0.5, 0.5) the centre.
// - anchorMin/anchorMax pick two points of the parent's rectangle. The object's size is the
//   span between them plus `sizeDelta`; its pivot sits at `anchoredPosition` from the anchors'
//   reference point (the anchors' span, taken at the pivot's fractions). Equal anchors give a
//   fixed-size element pinned to that point of the parent; (0,0)-(1,1) with sizeDelta 0 gives a
//   panel that stretches with its parent.
//
// Relation to the object's Transform (the RectTransform drives it):
// - Each layout writes the Transform's local x and y: the pivot's place in the parent's local
//   space (whose origin is the parent's pivot). Local z, rotation and scale are left alone and
//   apply around the pivot, so scale tweens, rotation shakes and the Transform's own z work on UI
//   objects as on any other.
// - When code or a tween moved the Transform's local x/y since the last layout, the move is kept:
//   `anchoredPosition` is updated to match it (a Transform move and an anchoredPosition change in
//   the same frame: the Transform wins).
// - The canvas maps reference units to screen pixels, so a UI object's world position is its
//   pivot in screen pixels with y up (origin at the lower-left corner of the screen).
//
// Layout runs once per frame in the UI system's render phase; the results below (rect, screen
// mapping) are those of the latest layout. Every object under a canvas needs a RectTransform;
// graphics, buttons, canvas groups and layout groups add one if their object has none. An object
// without one ends the UI tree: it and its children are not laid out.

#include "engine/core/component.h"
#include "engine/ui/ui_rect.h"

namespace cs {

class Button;
class CanvasGroup;
class Graphic;
class LayoutGroup;
class SafeArea;

class RectTransform final : public Component {
 public:
  CS_COMPONENT(RectTransform)

  Vec2 anchorMin{0.5f, 0.5f};   ///< [Limit: 0..1 each] lower-left anchor in the parent's rect
  Vec2 anchorMax{0.5f, 0.5f};   ///< [Limit: 0..1 each] upper-right anchor in the parent's rect
  Vec2 pivot{0.5f, 0.5f};       ///< [Units: fraction of own size] the point the object turns around
  Vec2 anchoredPosition{0, 0};  ///< [Units: reference px, y up] pivot from the anchor point
  Vec2 sizeDelta{100, 100};     ///< [Units: reference px] size beyond the anchors' span

  void DescribeFields(FieldVisitor& v) override;
  /// "screenRect": [x, y, width, height] in screen px of the latest layout.
  void DescribeState(FieldVisitor& v) override;

  // ---- Results of the latest layout --------------------------------------------------------
  /// False until the object was first laid out (on the first frame it is under an active canvas).
  bool laidOut() const { return laidOut_; }
  /// The object's rectangle in its local space: reference units, y up, origin at the pivot.
  const UiRect& rect() const { return rect_; }
  /// Maps the local space to screen pixels (top-left origin, y down).
  const UiAffine& toScreen() const { return toScreen_; }
  /// [Units: screen px, top-left origin, y down] Bounds of the rectangle on screen (exact when
  /// the object is not rotated).
  UiRect screenRect() const;
  /// True when the screen point lies in the rectangle as drawn (rotation and scale included).
  bool ContainsScreenPoint(Vec2 screenPx) const;

  // ---- Placement helpers ---------------------------------------------------------------------
  /// anchoredPosition with the Transform's local z, as position tweens of UI elements use it.
  Vec3 anchoredPosition3D() const;
  void SetAnchoredPosition3D(const Vec3& p);
  /// Keeps the anchors and changes sizeDelta so that the object gets `size` (reference px) inside
  /// the parent's rectangle of the latest layout.
  void SetSizeWithCurrentAnchors(Vec2 size);

  // ---- Parts of this UI object (each sets itself while it is enabled) --------------------------
  Graphic* graphic() const { return graphic_; }
  Button* button() const { return button_; }
  CanvasGroup* canvasGroup() const { return group_; }
  LayoutGroup* layoutGroup() const { return layoutGroup_; }
  SafeArea* safeArea() const { return safeArea_; }

  // ---- Called by the UI system -----------------------------------------------------------------
  /// Computes the rectangle inside `parentRect` (the parent's local rect) and writes the
  /// Transform's local x/y. A SafeArea on the object sets the anchors first.
  void LayoutInParent(const UiRect& parentRect);
  /// A canvas's own rectangle: `size` reference px around a centred pivot.
  void LayoutAsRoot(Vec2 size);
  void SetScreenMapping(const UiAffine& toScreen) { toScreen_ = toScreen; }

 protected:
  void OnCreated() override;

 private:
  friend class Graphic;
  friend class Button;
  friend class CanvasGroup;
  friend class LayoutGroup;
  friend class SafeArea;

  UiRect rect_;
  UiRect parentRect_;
  UiAffine toScreen_;
  Vec2 written_{0, 0};  // local x/y of the Transform as the last layout left it
  bool laidOut_ = false;
  Vec4 stateScreenRect_{0};  // storage for DescribeState
  Graphic* graphic_ = nullptr;
  Button* button_ = nullptr;
  CanvasGroup* group_ = nullptr;
  LayoutGroup* layoutGroup_ = nullptr;
  SafeArea* safeArea_ = nullptr;
};

/// The object's RectTransform, added (with its defaults) when it has none.
RectTransform& RequireRectTransform(SceneObject& object);

}  // namespace cs
