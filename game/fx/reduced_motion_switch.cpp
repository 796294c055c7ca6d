/*
 * Shows the saved setting as a knob position and toggles it on a click. The first frame has to
 * come before any click, because it captures the place from which both end positions are derived
 * and loads the current state. A click updates the state, the store and the live ImpactFeedback at
 * once, while the knob's tween runs on separately.
 */
#include "game/fx/reduced_motion_switch.h"

#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/rect_transform.h"
#include "game/fx/impact_feedback.h"

namespace curveshot {

namespace {
constexpr std::string_view kCommands[] = {"ClickMe"};
}  // namespace

void ReducedMotionSwitch::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "_scrollRect", _scrollRect);
  Field(v, "_deltaScroll", _deltaScroll);
  Field(v, "_timeScroll", _timeScroll);
}

void ReducedMotionSwitch::DescribeState(cs::FieldVisitor& v) {
  Field(v, "_initPos", _initPos);
  Field(v, "_isOn", _isOn);
}

bool ReducedMotionSwitch::OnMessage(std::string_view method) {
  if (method != "ClickMe") return false;
  ClickMe();
  return true;
}

std::span<const std::string_view> ReducedMotionSwitch::commands() const {
  return kCommands;
}

void ReducedMotionSwitch::OnFirstFrame() {
  if (const cs::RectTransform* knob = _scrollRect.get()) _initPos = knob->anchoredPosition3D();
  _isOn = LoadReducedMotion(world());
  // With _initPos.x at 40 and _deltaScroll at 30, the knob goes to 40 when on and to 10 when off.
  MoveKnob(_isOn ? _initPos.x : _initPos.x - _deltaScroll, 0);
}

void ReducedMotionSwitch::ClickMe() {
  // Reads _isOn before the flip, so "on" here means travelling to the off place. Both targets are
  // absolute, so a click during a slide does not shift them.
  MoveKnob(_isOn ? _initPos.x - _deltaScroll : _initPos.x, _timeScroll);
  _isOn = !_isOn;
  SaveReducedMotion(world(), _isOn);
  // ImpactFeedback reads the store only when it is created, so saving alone would not reach the
  // running one.
  if (ImpactFeedback* feedback = ImpactFeedback::Instance()) feedback->SetReducedMotion(_isOn);
}

void ReducedMotionSwitch::MoveKnob(float x, float seconds) {
  cs::RectTransform* knob = _scrollRect.get();
  if (!knob) return;
  // The tween's lambdas outlive this call, so they hold a Ref, which reads as null once the knob
  // is destroyed, instead of the raw pointer.
  cs::Ref<cs::RectTransform> target(knob);
  // The anchored x only, from wherever the knob is when the tween starts.
  cs::Tweens(world())
      .To([target] { return target ? target->anchoredPosition.x : 0.0f; },
          [target](float value) {
            if (cs::RectTransform* k = target.get()) k->anchoredPosition.x = value;
          },
          x, seconds)
      .SetTarget(*knob);
}

}  // namespace curveshot
