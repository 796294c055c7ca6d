/*
 * Steers the HUD group's alpha on each late update from two inputs: whether a result screen is
 * active and how opaque the fader is. The flag away_ remembers that a screen was up, which keeps
 * the HUD hidden between the card closing and the fader covering the view.
 */
#include "game/ui/hud_dimmer.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_image.h"
#include "game/ui/fader_controller.h"

namespace curveshot {
namespace {

// A fader this opaque hides the HUD completely (its tween ends exactly at 1).
constexpr float kCovered = 0.999f;

}  // namespace

void HudDimmer::DescribeFields(cs::FieldVisitor& v) {
  cs::Field(v, "m_Group", m_Group);
  cs::Field(v, "m_Screens", m_Screens);
  cs::Field(v, "m_Fader", m_Fader);
  cs::Field(v, "m_fadeTime", m_fadeTime, {0, 10});
}

void HudDimmer::DescribeState(cs::FieldVisitor& v) {
  cs::Field(v, "away", away_);
}

bool HudDimmer::AnyScreenShown() const {
  return std::any_of(m_Screens.begin(), m_Screens.end(),
                     [](const cs::Ref<cs::SceneObject>& s) { return s && s->activeInHierarchy(); });
}

bool HudDimmer::FaderActive() const {
  const FaderController* fader = m_Fader.get();
  return fader && fader->object().activeInHierarchy();
}

bool HudDimmer::FaderCovers() const {
  const FaderController* fader = m_Fader.get();
  const cs::UiImage* image = fader ? fader->img.get() : nullptr;
  return FaderActive() && image && image->color.a >= kCovered;
}

void HudDimmer::OnLateUpdate() {
  cs::CanvasGroup* group = m_Group.get();
  if (!group) return;
  // Tested first, so an active screen keeps the HUD away even under an opaque fader.
  if (AnyScreenShown()) {
    away_ = true;
  } else if (away_ && FaderCovers()) {
    away_ = false;
    group->alpha = 1;  // behind the cover: no need to fade
    return;
  } else if (away_ && !FaderActive()) {
    away_ = false;
  }
  const float target = away_ ? 0.0f : 1.0f;
  if (group->alpha == target) return;
  // With 0.25 s and a frame of 0.05 s the step is 0.2, so a full fade takes about five frames.
  const float step = m_fadeTime > 0 ? world().time().unscaledDeltaTime() / m_fadeTime : 1.0f;
  // Clamping to the target prevents overshoot and lets the equality test above end the fade.
  group->alpha = target > group->alpha ? std::min(target, group->alpha + step)
                                       : std::max(target, group->alpha - step);
}

}  // namespace curveshot
