#pragma once
// What colour and alpha tweens drive: anything with a colour (UI images and texts, materials).
//
// - Implement it on the component that owns the colour; `TweenSystem::Tint`/`Fade` then take
//   that component and check its handle every update, so a destroyed component ends its tweens
//   silently.
// - A colour that lives outside any component (a shared material) is tweened through the
//   two-argument overloads: the owner component's life bounds the tween, and the owner must
//   keep the target alive as long as it lives.

#include "engine/core/math.h"

namespace cs {

class ColorTweenTarget {
 public:
  virtual Color GetTweenColor() const = 0;
  /// Called once per update of a running colour or alpha tween, channels in 0..1.
  virtual void SetTweenColor(const Color& color) = 0;

 protected:
  ~ColorTweenTarget() = default;  // not owned through this interface
};

}  // namespace cs
