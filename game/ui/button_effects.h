#pragma once
// Attention effects for buttons. Each starts on the component's first frame and repeats while
// its object stays active; a repetition that ends with the object inactive ends the effect for
// good (activating the object again does not restart it).
//
// - EffectScaleButton: local scale to _valueScale over _time, back to 1 over _time (linear);
//   a period of 2 × _time.
// - EffectShakeButton: after a random 0–0.5 s, three 0.15 s rotation shakes of _shakingVector
//   degrees (vibrato 10, randomness 90, fading out), then again with a new delay.
// - EffectLightningButton: the streak _imgMove jumps to alpha 1 at local x = −_posMoveX, then
//   fades to alpha 0.5 while it sweeps to +_posMoveX over _timeMove (default easing).
// All run on game time.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace cs {
class UiImage;
}

namespace curveshot {

class EffectScaleButton final : public cs::Component {
 public:
  CS_COMPONENT(EffectScaleButton)

  cs::Vec3 _valueScale{1.05f, 1.05f, 1.05f};
  float _time = 1;  ///< [Units: s] each half of a pulse

  void DescribeFields(cs::FieldVisitor& v) override;

 protected:
  void OnFirstFrame() override { Grow(); }

 private:
  void Grow();
  void Shrink();
};

class EffectShakeButton final : public cs::Component {
 public:
  CS_COMPONENT(EffectShakeButton)

  cs::Vec3 _shakingVector{0};  ///< [Units: degrees] strength per axis

  void DescribeFields(cs::FieldVisitor& v) override;

 protected:
  void OnFirstFrame() override { Shake(); }

 private:
  void Shake();
};

class EffectLightningButton final : public cs::Component {
 public:
  CS_COMPONENT(EffectLightningButton)

  float _posMoveX = 250;  ///< half the sweep, in the streak's parent's local units
  float _timeMove = 1;    ///< [Units: s] one sweep
  cs::Ref<cs::UiImage> _imgMove;

  void DescribeFields(cs::FieldVisitor& v) override;

 protected:
  void OnFirstFrame() override { Sweep(); }

 private:
  void Sweep();
};

}  // namespace curveshot
