/*
 * Turns anchors, pivot and offsets into a rectangle and a Transform position, and answers
 * questions about the result. LayoutInParent first lets the safe area and layout group change the
 * fields, then adopts outside moves of the Transform, then writes the position back. Screen
 * queries combine the rectangle with the mapping given by SetScreenMapping, so both must be
 * current.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/safe_area.h"

namespace cs {

void RectTransform::DescribeFields(FieldVisitor& v) {
  Field(v, "anchorMin", anchorMin);
  Field(v, "anchorMax", anchorMax);
  Field(v, "pivot", pivot);
  Field(v, "anchoredPosition", anchoredPosition);
  Field(v, "sizeDelta", sizeDelta);
}

void RectTransform::DescribeState(FieldVisitor& v) {
  const UiRect r = screenRect();
  stateScreenRect_ = {r.x, r.y, r.width, r.height};
  Field(v, "screenRect", stateScreenRect_);
}

UiRect RectTransform::screenRect() const {
  const Vec2 corners[4] = {
      toScreen_.Apply(rect_.min()), toScreen_.Apply({rect_.x, rect_.y + rect_.height}),
      toScreen_.Apply(rect_.max()), toScreen_.Apply({rect_.x + rect_.width, rect_.y})};
  Vec2 lo = corners[0], hi = corners[0];
  // The mapping may flip y or rotate, so either extreme can come from any corner and all four are
  // compared.
  for (const Vec2& c : corners) {
    lo = glm::min(lo, c);
    hi = glm::max(hi, c);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool RectTransform::ContainsScreenPoint(Vec2 screenPx) const {
  Vec2 local;
  // An object not laid out yet, or one whose mapping Invert rejects, counts as not hit.
  return laidOut_ && toScreen_.Invert(screenPx, local) && rect_.Contains(local);
}

Vec3 RectTransform::anchoredPosition3D() const {
  return {anchoredPosition, transform().localPosition().z};
}

void RectTransform::SetAnchoredPosition3D(const Vec3& p) {
  anchoredPosition = Vec2(p);
  const Vec3& local = transform().localPosition();
  // Local x and y go back unchanged; altering them here would make the next layout see an outside
  // move and overwrite the new anchoredPosition.
  if (local.z != p.z) transform().SetLocalPosition({local.x, local.y, p.z});
}

void RectTransform::SetSizeWithCurrentAnchors(Vec2 size) {
  // With anchors 0 and 1 in a parent 400 wide, asking for 300 gives a sizeDelta of -100.
  sizeDelta = size - (anchorMax - anchorMin) * parentRect_.size();
}

void RectTransform::LayoutInParent(const UiRect& parentRect) {
  // Both calls write fields that are read below, so they come first. The safe area precedes the
  // group because FitToChildren subtracts the anchors' span from the length it needs.
  if (safeArea_) safeArea_->Drive(*this, parentRect);
  if (layoutGroup_) layoutGroup_->FitToChildren(*this, parentRect);
  const Vec2 a0 = parentRect.min() + anchorMin * parentRect.size();
  const Vec2 a1 = parentRect.min() + anchorMax * parentRect.size();
  // For a parent spanning x -100 to 100, anchors 0 and 1 and pivot 0.25 put the reference at -50.
  const Vec2 reference = a0 + (a1 - a0) * pivot;
  Transform& t = transform();
  const Vec3 local = t.localPosition();
  // Someone (a tween, game code) moved the Transform since our last write: adopt the move.
  if (laidOut_ && Vec2(local) != written_) anchoredPosition = Vec2(local) - reference;
  const Vec2 want = reference + anchoredPosition;
  if (Vec2(local) != want) t.SetLocalPosition({want, local.z});
  // Remembered so that the next layout can tell an outside move from a changed anchor or parent,
  // which leaves the Transform at this value.
  written_ = want;
  const Vec2 size = (a1 - a0) + sizeDelta;
  rect_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  parentRect_ = parentRect;
  laidOut_ = true;
}

void RectTransform::LayoutAsRoot(Vec2 size) {
  rect_ = {-0.5f * size.x, -0.5f * size.y, size.x, size.y};
  parentRect_ = rect_;
  laidOut_ = true;
}

void RectTransform::OnCreated() {
  // Parts enabled before this RectTransform existed (it was added later) sign in now.
  for (size_t i = 0; i < object().componentCount(); ++i) {
    Component* c = object().component(i);
    if (!c || !c->isActiveAndEnabled()) continue;
    // The first enabled component of each kind takes the slot; later ones find it filled.
    if (auto* g = dynamic_cast<Graphic*>(c); g && !graphic_) graphic_ = g;
    if (auto* b = dynamic_cast<Button*>(c); b && !button_) button_ = b;
    if (auto* cg = dynamic_cast<CanvasGroup*>(c); cg && !group_) group_ = cg;
    if (auto* lg = dynamic_cast<LayoutGroup*>(c); lg && !layoutGroup_) layoutGroup_ = lg;
    if (auto* sa = dynamic_cast<SafeArea*>(c); sa && !safeArea_) safeArea_ = sa;
  }
}

RectTransform& RequireRectTransform(SceneObject& object) {
  if (auto* rt = object.GetComponent<RectTransform>()) return *rt;
  return *object.AddComponent<RectTransform>();
}

}  // namespace cs
