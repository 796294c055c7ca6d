/*
 * Runs an on/off switch whose knob slides along x and whose track changes colour. The first frame
 * and each click both go through MoveKnob and TintTrack, with zero seconds for the first and
 * _timeScroll for the second. Both knob positions are computed from _initPos, so repeated clicks
 * don't add up to a drift.
 */
#include "game/ui/sliding_switch.h"

#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"

namespace curveshot {

namespace {
constexpr std::string_view kCommands[] = {"ClickMe"};
}  // namespace

void SlidingSwitch::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "_scrollRect", _scrollRect);
  Field(v, "_deltaScroll", _deltaScroll);
  Field(v, "_timeScroll", _timeScroll);
  Field(v, "_imgTrack", _imgTrack);
  Field(v, "_colorOn", _colorOn);
  Field(v, "_colorOff", _colorOff);
}

void SlidingSwitch::DescribeState(cs::FieldVisitor& v) {
  Field(v, "_initPos", _initPos);
  Field(v, "_isOn", _isOn);
}

bool SlidingSwitch::OnMessage(std::string_view method) {
  if (method != "ClickMe") return false;
  ClickMe();
  return true;
}

std::span<const std::string_view> SlidingSwitch::commands() const {
  return kCommands;
}

void SlidingSwitch::OnFirstFrame() {
  // Must come before MoveKnob, which changes this position. With no knob, _initPos keeps its value
  // and the setting is still read.
  if (const cs::RectTransform* knob = _scrollRect.get()) _initPos = knob->anchoredPosition3D();
  _isOn = ReadSetting(_isOn);
  MoveKnob(_isOn ? _initPos.x : _initPos.x - _deltaScroll, 0);
  TintTrack(0);
}

void SlidingSwitch::ClickMe() {
  // The target uses the state before the flip, while TintTrack reads the one after it. With
  // _initPos.x 100 and _deltaScroll 40, a click while on slides to 60 and tints with _colorOff.
  MoveKnob(_isOn ? _initPos.x - _deltaScroll : _initPos.x, _timeScroll);
  _isOn = !_isOn;
  TintTrack(_timeScroll);
  WriteSetting(_isOn);
}

void SlidingSwitch::MoveKnob(float x, float seconds) {
  cs::RectTransform* knob = _scrollRect.get();
  if (!knob) return;
  // The lambdas hold a Ref and check it on each use, since the knob may be gone while the tween
  // runs.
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

void SlidingSwitch::TintTrack(float seconds) {
  cs::UiImage* track = _imgTrack.get();
  if (!track) return;
  cs::TweenSystem& tweens = cs::Tweens(world());
  tweens.KillTarget(*track);  // a quick second click turns back from where the colour is
  const cs::Color& colour = _isOn ? _colorOn : _colorOff;
  if (seconds <= 0) {
    track->color = colour;
    return;
  }
  tweens.Tint(*track, colour, seconds);
}

}  // namespace curveshot
