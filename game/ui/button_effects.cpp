/*
 * Runs three looping button effects as chains of tweens: each method starts one round on the
 * world's tween system, and that round's completion callback starts the next. The callbacks hold a
 * cs::Ref to the component and check it, along with the object's own active flag, before going on.
 * The components store no loop state, so a chain lives only in its pending callback.
 */
#include "game/ui/button_effects.h"

#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_image.h"

namespace curveshot {
namespace {

constexpr float kShakeSeconds = 0.15f;
constexpr int kShakesInARow = 3;
constexpr float kMaxShakeDelay = 0.5f;

// Looks only: a source of its own, so that a shaking button never changes the draws the game's
// simulation makes from the world's random source (traces stay the same with or without it).
cs::Random& LookRandom() {
  // One source shared by every shaking button; the fixed seed gives the same sequence of delays on
  // each run.
  static cs::Random random(0x5eed);
  return random;
}

}  // namespace

void EffectScaleButton::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "_valueScale", _valueScale);
  Field(v, "_time", _time);
}

void EffectScaleButton::Grow() {
  cs::Ref<EffectScaleButton> self(this);
  cs::Tweens(world())
      .Scale(transform(), _valueScale, _time)
      .SetEase(cs::Ease::kLinear)
      .OnComplete([self] {
        if (EffectScaleButton* e = self.get(); e && e->object().activeSelf()) e->Shrink();
      });
}

void EffectScaleButton::Shrink() {
  cs::Ref<EffectScaleButton> self(this);
  cs::Tweens(world())
      .Scale(transform(), cs::Vec3(1), _time)
      .SetEase(cs::Ease::kLinear)
      .OnComplete([self] {
        if (EffectScaleButton* e = self.get(); e && e->object().activeSelf()) e->Grow();
      });
}

void EffectShakeButton::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "_shakingVector", _shakingVector);
}

void EffectShakeButton::Shake() {
  cs::Ref<EffectShakeButton> self(this);
  // Drawn anew each round. With a delay of 0.2 s, the round ends after 0.2 + 3 × 0.15 = 0.65 s.
  const float delay = LookRandom().Range(0.0f, kMaxShakeDelay);
  cs::Tweens(world())
      .ShakeRotation(transform(), kShakeSeconds, _shakingVector, 10, 90, true)
      .SetLoops(kShakesInARow)
      .SetDelay(delay)
      .OnComplete([self] {
        if (EffectShakeButton* e = self.get(); e && e->object().activeSelf()) e->Shake();
      });
}

void EffectLightningButton::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "_posMoveX", _posMoveX);
  Field(v, "_timeMove", _timeMove);
  Field(v, "_imgMove", _imgMove);
}

void EffectLightningButton::Sweep() {
  cs::UiImage* streak = _imgMove.get();
  // Without a streak no tween starts, so no callback is left to try again.
  if (!streak) return;
  streak->SetAlpha(1);
  cs::Transform& t = streak->transform();
  t.SetLocalPosition({-_posMoveX, 0, 0});
  cs::TweenSystem& tweens = cs::Tweens(world());
  tweens.Fade(*streak, 0.5f, _timeMove);
  cs::Ref<EffectLightningButton> self(this);
  // Only the move carries the callback; the fade lasts equally long, so the next sweep may reset
  // alpha and position.
  tweens.MoveLocal(t, {_posMoveX, 0, 0}, _timeMove).OnComplete([self] {
    if (EffectLightningButton* e = self.get(); e && e->object().activeSelf()) e->Sweep();
  });
}

}  // namespace curveshot
