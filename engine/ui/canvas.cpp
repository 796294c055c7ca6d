#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace cs {

void Canvas::DescribeFields(FieldVisitor& v) {
  Field(v, "referenceResolution", referenceResolution);
  Field(v, "matchWidthOrHeight", matchWidthOrHeight);
  Field(v, "sortOrder", sortOrder);
}

void Canvas::DescribeState(FieldVisitor& v) {
  Field(v, "scaleFactor", scaleFactor_);
}

float Canvas::ComputeScaleFactor(Vec2 screen, Vec2 reference, float match) {
  if (!(screen.x > 0 && screen.y > 0 && reference.x > 0 && reference.y > 0)) return 1;
  const float m = std::clamp(std::isnan(match) ? 0.0f : match, 0.0f, 1.0f);
  const float logWidth = std::log2(screen.x / reference.x);
  const float logHeight = std::log2(screen.y / reference.y);
  return std::exp2(logWidth + (logHeight - logWidth) * m);
}

void Canvas::OnCreated() {
  RequireRectTransform(object());
}

void Canvas::OnEnabled() {
  system_ = world().GetSystem<UiSystem>();
  if (system_) system_->AddCanvas(*this);
}

void Canvas::OnDisabled() {
  if (system_) system_->RemoveCanvas(*this);
  system_ = nullptr;
}

}  // namespace cs
