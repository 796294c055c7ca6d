/*
 * Works out how many screen pixels one reference unit covers, and keeps the canvas signed in with
 * the world's UiSystem while it is enabled. The overload with a mode settles expand and shrink by
 * comparing the two ratios, and leaves matching to the other overload.
 */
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
  Field(v, "screenMatchMode", screenMatchMode);
  Field(v, "matchWidthOrHeight", matchWidthOrHeight);
  Field(v, "sortOrder", sortOrder);
  Field(v, "renderMode", renderMode);
}

void Canvas::DescribeState(FieldVisitor& v) {
  Field(v, "scaleFactor", scaleFactor_);
}

float Canvas::ComputeScaleFactor(Vec2 screen, Vec2 reference, float match) {
  // Written as a negated test so that NaN sizes also give 1; the divisions and logarithms below
  // need positive numbers.
  if (!(screen.x > 0 && screen.y > 0 && reference.x > 0 && reference.y > 0)) return 1;
  const float m = std::clamp(std::isnan(match) ? 0.0f : match, 0.0f, 1.0f);
  const float logWidth = std::log2(screen.x / reference.x);
  const float logHeight = std::log2(screen.y / reference.y);
  // Blending logarithms lets opposite ratios cancel: 2 and 0.5 at match 0.5 give 2^0 = 1, where a
  // plain average would give 1.25.
  return std::exp2(logWidth + (logHeight - logWidth) * m);
}

float Canvas::ComputeScaleFactor(Vec2 screen, Vec2 reference, ScreenMatchMode mode, float match) {
  if (!(screen.x > 0 && screen.y > 0 && reference.x > 0 && reference.y > 0)) return 1;
  const float byWidth = screen.x / reference.x;
  const float byHeight = screen.y / reference.y;
  switch (mode) {
    case ScreenMatchMode::kExpand:
      return std::min(byWidth, byHeight);
    case ScreenMatchMode::kShrink:
      return std::max(byWidth, byHeight);
    case ScreenMatchMode::kMatchWidthOrHeight:
      break;
  }
  return ComputeScaleFactor(screen, reference, match);
}

void Canvas::OnCreated() {
  RequireRectTransform(object());
}

void Canvas::OnEnabled() {
  system_ = world().GetSystem<UiSystem>();
  if (system_) system_->AddCanvas(*this);
}

void Canvas::OnDisabled() {
  // Null when the world had no UiSystem at enabling.
  if (system_) system_->RemoveCanvas(*this);
  system_ = nullptr;
}

}  // namespace cs
