#pragma once
// SlidingSwitch: what the settings panel's sliding on/off switches share (CustomToogle,
// ReducedMotionSwitch). Each says only where its setting is kept.
//
// - The knob sits at its authored place when on and `_deltaScroll` to the left of it when off.
// - First frame: takes the knob's anchored position as the on place, reads the setting
//   (ReadSetting) and puts the knob there without sliding.
// - ClickMe() (wired to the switch's button, also by the message "ClickMe"): slides the knob
//   over `_timeScroll`, flips the state and hands it to WriteSetting at once.
// - The track (`_imgTrack`, optional) shows `_colorOn` or `_colorOff`, so that on and off read
//   apart at a glance and not only by where the knob is; it changes colour as the knob slides.

#include <span>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/field.h"
#include "engine/core/math.h"

namespace cs {
class RectTransform;
class UiImage;
}  // namespace cs

namespace curveshot {

class SlidingSwitch : public cs::Component {
 public:
  cs::Ref<cs::RectTransform> _scrollRect;       ///< the knob
  float _deltaScroll = 1;                       ///< knob travel along x [Units: reference px]
  float _timeScroll = 0.5f;                     ///< [Units: s] one slide
  cs::Ref<cs::UiImage> _imgTrack;               ///< the track behind the knob; none = no tint
  cs::Color _colorOn{0.15f, 0.73f, 0.59f, 1};   ///< the track while on [Default: teal]
  cs::Color _colorOff{0.29f, 0.33f, 0.42f, 1};  ///< the track while off [Default: slate]

  /// Slides the knob, flips the state and saves it.
  void ClickMe();
  bool IsOn() const { return _isOn; }

  /// The knob's and the track's fields; a switch with fields of its own describes those first.
  void DescribeFields(cs::FieldVisitor& v) override;
  void DescribeState(cs::FieldVisitor& v) override;
  bool OnMessage(std::string_view method) override;
  std::span<const std::string_view> commands() const override;

 protected:
  void OnFirstFrame() override;

  /// The saved state, read on the first frame; `current` when there is none to read.
  virtual bool ReadSetting(bool current) const = 0;
  /// Keeps `on` as the saved state; called once per click, after the flip.
  virtual void WriteSetting(bool on) = 0;

  cs::Vec3 _initPos{0};  ///< the knob's anchored position on the first frame (on); not authored
  bool _isOn = false;    ///< not authored

 private:
  void MoveKnob(float x, float seconds);
  void TintTrack(float seconds);
};

}  // namespace curveshot
