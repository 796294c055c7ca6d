/*
 * Drives a RectTransform's anchors so that its rectangle matches the screen minus the insets held
 * by the UI system. While enabled, the component sits in the RectTransform's safe area slot, and
 * each layout calls Drive before reading the anchors. Drive builds the safe corners in screen
 * pixels, maps them back through the parent's screen mapping and stores them as fractions of the
 * parent.
 */
#include "engine/ui/safe_area.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace cs {
namespace {

const Canvas* CanvasAbove(const SceneObject& o) {
  // The search starts at the parent, so a canvas on the object itself is not considered.
  for (const SceneObject* p = o.parent(); p; p = p->parent())
    if (const auto* canvas = p->GetComponent<Canvas>()) return canvas;
  return nullptr;
}

}  // namespace

void SafeArea::DescribeFields(FieldVisitor& v) {
  Field(v, "top", top);
  Field(v, "bottom", bottom);
  Field(v, "left", left);
  Field(v, "right", right);
}

void SafeArea::OnCreated() {
  RequireRectTransform(object());
}

void SafeArea::OnEnabled() {
  system_ = world().GetSystem<UiSystem>();
  RectTransform& rt = RequireRectTransform(object());
  if (!rt.safeArea_) rt.safeArea_ = this;
}

void SafeArea::OnDisabled() {
  auto* rt = object().GetComponent<RectTransform>();
  if (rt && rt->safeArea_ == this) rt->safeArea_ = nullptr;
  system_ = nullptr;
}

void SafeArea::Drive(RectTransform& rt, const UiRect& parentRect) const {
  const SafeAreaInsets in = system_ ? system_->safeArea() : SafeAreaInsets{};
  const Vec2 screen = world().input().screenSize();
  // Full stretch is set before any early return, so in those cases the object simply covers its
  // parent.
  rt.sizeDelta = {0, 0};
  rt.anchoredPosition = {0, 0};
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 1};
  const SceneObject* parent = object().parent();
  const RectTransform* parentRt = parent ? parent->GetComponent<RectTransform>() : nullptr;
  if (!parentRt || parentRect.width <= 0 || parentRect.height <= 0) return;
  if (const Canvas* canvas = CanvasAbove(object());
      canvas && canvas->renderMode == CanvasRenderMode::kWorldSpace)
    return;  // a panel in the scene has no screen edges to keep clear of
  // The safe rectangle's corners on screen (y down), then in the parent's local space (y up).
  const Vec2 lowerLeft(left ? std::max(in.left, 0.0f) : 0,
                       screen.y - (bottom ? std::max(in.bottom, 0.0f) : 0));
  const Vec2 upperRight(screen.x - (right ? std::max(in.right, 0.0f) : 0),
                        top ? std::max(in.top, 0.0f) : 0);
  Vec2 a, b;
  // The parent's mapping must already be set for this layout, or the corners come out for an older
  // one.
  if (!parentRt->toScreen().Invert(lowerLeft, a) || !parentRt->toScreen().Invert(upperRight, b))
    return;
  // Taking min and max per axis orders the corners whichever way the mapping flips. In a parent
  // 1000 high starting at y -500, a safe top at 450 gives the anchor (450 + 500) / 1000 = 0.95.
  const Vec2 lo = glm::clamp((glm::min(a, b) - parentRect.min()) / parentRect.size(), 0.0f, 1.0f);
  const Vec2 hi = glm::clamp((glm::max(a, b) - parentRect.min()) / parentRect.size(), 0.0f, 1.0f);
  rt.anchorMin = lo;
  rt.anchorMax = glm::max(lo, hi);
}

}  // namespace cs
