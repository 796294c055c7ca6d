/*
 * Registers the group in its object's RectTransform while enabled; the first to enable holds the
 * slot, and a group clears only its own entry.
 */
#include "engine/ui/canvas_group.h"

#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"

namespace cs {

void CanvasGroup::OnCreated() {
  RequireRectTransform(object());
}

void CanvasGroup::OnEnabled() {
  RectTransform& rt = RequireRectTransform(object());
  if (!rt.group_) rt.group_ = this;
}

void CanvasGroup::OnDisabled() {
  auto* rt = object().GetComponent<RectTransform>();
  if (rt && rt->group_ == this) rt->group_ = nullptr;
}

}  // namespace cs
