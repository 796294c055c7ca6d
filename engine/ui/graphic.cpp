/*
 * Ties a graphic to its object's RectTransform, which holds one graphic slot: enabling claims the
 * slot if it is free, and a second graphic is logged and left out.
 */
#include "engine/ui/graphic.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"

namespace cs {

RectTransform* Graphic::rectTransform() const {
  return object().GetComponent<RectTransform>();
}

void Graphic::DescribeGraphicFields(FieldVisitor& v) {
  Field(v, "color", color);
  Field(v, "raycastTarget", raycastTarget);
}

void Graphic::OnCreated() {
  RequireRectTransform(object());
}

void Graphic::OnEnabled() {
  RectTransform& rt = RequireRectTransform(object());
  if (rt.graphic_ && rt.graphic_ != this) {
    log::Error("UI: [{}] has a {} and a {}; one graphic per object, the {} is not drawn",
               object().Path(), rt.graphic_->typeName(), typeName(), typeName());
    return;
  }
  rt.graphic_ = this;
}

void Graphic::OnDisabled() {
  // The check keeps a rejected second graphic from clearing the slot that the first one holds.
  if (RectTransform* rt = rectTransform(); rt && rt->graphic_ == this) rt->graphic_ = nullptr;
}

}  // namespace cs
