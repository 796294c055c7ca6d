#pragma once
// Easing curves: how a tween's progress maps to its value.
//
// - `EvaluateEase(ease, t)` takes the linear progress t in [0, 1] and returns the eased progress.
//   Every curve gives exactly 0 at t = 0 and exactly 1 at t = 1; back and elastic overshoot in
//   between (below 0 or above 1), so a value driven by them can leave the start..end range.
// - "In" accelerates from the start, "Out" decelerates into the end, "InOut" does both, meeting
//   at t = 0.5 with value 0.5.
// - Tweens that do not choose an ease use their system's default (out-quad unless the game
//   changes it with `TweenSystem::SetDefaultEase`).

#include <cstdint>
#include <string_view>

namespace cs {

enum class Ease : uint8_t {
  kLinear,
  kInQuad,
  kOutQuad,
  kInOutQuad,
  kInCubic,
  kOutCubic,
  kInOutCubic,
  kInQuart,
  kOutQuart,
  kInOutQuart,
  kInSine,
  kOutSine,
  kInOutSine,
  kInExpo,
  kOutExpo,
  kInOutExpo,
  kInBack,
  kOutBack,
  kInOutBack,
  kInElastic,
  kOutElastic,
  kInOutElastic,
  kInBounce,
  kOutBounce,
  kInOutBounce,
};

/// Number of curves in `Ease` (for tables and inspectors).
inline constexpr int kEaseCount = static_cast<int>(Ease::kInOutBounce) + 1;

/// Eased progress for linear progress `t`; t outside [0, 1] is clamped first.
float EvaluateEase(Ease ease, float t);

/// "OutQuad"-style name of the curve, for logs and inspectors.
std::string_view EaseName(Ease ease);

}  // namespace cs
