#pragma once
// ReducedMotionSwitch: the settings panel's sliding switch for "reduced motion" (no impact shake
// or flash). It looks and slides like the panel's other switches: the knob sits at its authored
// place when on and `_deltaScroll` to the left of it when off.
//
// - First frame: reads the saved setting (missing = off) and places the knob without sliding.
// - ClickMe() (wired to the switch's button): slides the knob over `_timeScroll`, flips the
//   setting, saves it at once and hands it to the scene's ImpactFeedback, so that the next
//   impact already follows it.

#include <span>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/field.h"
#include "engine/core/math.h"

namespace cs {
class RectTransform;
}

namespace curveshot {

class ReducedMotionSwitch final : public cs::Component {
 public:
  CS_COMPONENT(ReducedMotionSwitch)

  cs::Ref<cs::RectTransform> _scrollRect;  ///< the knob
  float _deltaScroll = 1;                  ///< knob travel along x [Units: reference px]
  float _timeScroll = 0.5f;                ///< [Units: s] one slide

  /// Slides the knob, flips the setting and saves it.
  void ClickMe();
  bool IsOn() const { return _isOn; }

  void DescribeFields(cs::FieldVisitor& v) override;
  void DescribeState(cs::FieldVisitor& v) override;
  bool OnMessage(std::string_view method) override;
  std::span<const std::string_view> commands() const override;

 protected:
  void OnFirstFrame() override;

 private:
  void MoveKnob(float x, float seconds);

  cs::Vec3 _initPos{0};  // the knob's anchored position on the first frame (on)
  bool _isOn = false;
};

}  // namespace curveshot
