#pragma once
// ReducedMotionSwitch: the settings panel's sliding switch for "reduced motion" (no impact shake
// or flash). It looks and slides like the panel's other switches (SlidingSwitch).
//
// - First frame: reads the saved setting (missing = off) and places the knob without sliding.
// - ClickMe() (wired to the switch's button): slides the knob over `_timeScroll`, flips the
//   setting, saves it at once and hands it to the scene's ImpactFeedback, so that the next
//   impact already follows it.

#include "game/ui/sliding_switch.h"

namespace curveshot {

class ReducedMotionSwitch final : public SlidingSwitch {
 public:
  CS_COMPONENT(ReducedMotionSwitch)

 protected:
  bool ReadSetting(bool current) const override;
  void WriteSetting(bool on) override;
};

}  // namespace curveshot
