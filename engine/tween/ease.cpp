/*
 * Turns a tween's linear progress into eased progress and supplies the printable name of a curve.
 * `EvaluateEase` settles t at or beyond either end itself and then picks one formula, so the
 * helpers only have to be right strictly between 0 and 1. Several Out and InOut forms are mirrored
 * or halved copies of an In form, or the reverse for the bounces. Nothing here keeps state, so
 * calls are independent and may come in any order.
 */
#include "engine/tween/ease.h"

#include <array>
#include <cmath>
#include <numbers>

namespace cs {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Overshoot of the back curves: about 10 % past the end.
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

float Pow(float t, int n) {
  float r = 1;
  for (int i = 0; i < n; ++i)
    r *= t;
  return r;
}

// The power curves (quad, cubic, quart) differ only in their exponent.
float InPower(float t, int n) {
  return Pow(t, n);
}
float OutPower(float t, int n) {
  return 1 - Pow(1 - t, n);
}
float InOutPower(float t, int n) {
  // The factor 2^(n-1) makes both halves meet at 0.5. For n = 3, t = 0.25 gives 4 * 0.015625 =
  // 0.0625, and t = 0.75 gives 1 - 0.125 / 2 = 0.9375.
  return t < 0.5f ? Pow(2, n - 1) * Pow(t, n) : 1 - Pow(-2 * t + 2, n) / 2;
}

float InExpo(float t) {
  return std::exp2(10 * t - 10);
}
float OutExpo(float t) {
  return 1 - std::exp2(-10 * t);
}
float InOutExpo(float t) {
  return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(-20 * t + 10)) / 2;
}

float InBack(float t) {
  return (kBack + 1) * t * t * t - kBack * t * t;
}
float OutBack(float t) {
  const float u = t - 1;
  return 1 + (kBack + 1) * u * u * u + kBack * u * u;
}
float InOutBack(float t) {
  const float u = 2 * t;
  if (t < 0.5f) return u * u * ((kBackInOut + 1) * u - kBackInOut) / 2;
  // v runs from -1 to 0 over the second half; at v = -1 the bracket is -1, so the result is (-1 +
  // 2) / 2 = 0.5, where the first half ended.
  const float v = u - 2;
  return (v * v * ((kBackInOut + 1) * v + kBackInOut) + 2) / 2;
}

float InElastic(float t) {
  return -std::exp2(10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
}
float OutElastic(float t) {
  return std::exp2(-10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
}
float InOutElastic(float t) {
  // The phase makes s exactly a trough (-1) at t = 0.5, so both branches give 0.5 there and the
  // curve has no jump.
  const float s = std::sin((20 * t - 11.125f) * (2 * kPi / 4.5f));
  return t < 0.5f ? -(std::exp2(20 * t - 10) * s) / 2 : std::exp2(-20 * t + 10) * s / 2 + 1;
}

float OutBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  // Four parabolas of the same steepness, each shifted to its own low point. Since n = d * d, the
  // first reaches 1 at t = 1 / d, and the later ones touch 1 again at 2 / d, 2.5 / d and 1,
  // dipping to 0.75, 0.9375 and 0.984375 between.
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}
float InBounce(float t) {
  return 1 - OutBounce(1 - t);
}
float InOutBounce(float t) {
  return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
}

// Indexed by the enum's value, so the order must match `Ease`. A missing entry would still compile
// and leave an empty name at the end.
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Linear",       "InQuad",    "OutQuad",    "InOutQuad",  "InCubic",   "OutCubic",  "InOutCubic",
    "InQuart",      "OutQuart",  "InOutQuart", "InSine",     "OutSine",   "InOutSine", "InExpo",
    "OutExpo",      "InOutExpo", "InBack",     "OutBack",    "InOutBack", "InElastic", "OutElastic",
    "InOutElastic", "InBounce",  "OutBounce",  "InOutBounce"};

}  // namespace

// The start test is written as a negation so that a NaN t also yields 0 instead of spreading into
// the animated value.
float EvaluateEase(Ease ease, float t) {
  // Pinned ends: expo and elastic only approach 0 and 1 there, and back's polynomial misses 1 by
  // a rounding step, which would leave a finished tween a hair off its end value.
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::kLinear:
      return t;
    case Ease::kInQuad:
      return InPower(t, 2);
    case Ease::kOutQuad:
      return OutPower(t, 2);
    case Ease::kInOutQuad:
      return InOutPower(t, 2);
    case Ease::kInCubic:
      return InPower(t, 3);
    case Ease::kOutCubic:
      return OutPower(t, 3);
    case Ease::kInOutCubic:
      return InOutPower(t, 3);
    case Ease::kInQuart:
      return InPower(t, 4);
    case Ease::kOutQuart:
      return OutPower(t, 4);
    case Ease::kInOutQuart:
      return InOutPower(t, 4);
    case Ease::kInSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::kOutSine:
      return std::sin(t * kPi / 2);
    case Ease::kInOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::kInExpo:
      return InExpo(t);
    case Ease::kOutExpo:
      return OutExpo(t);
    case Ease::kInOutExpo:
      return InOutExpo(t);
    case Ease::kInBack:
      return InBack(t);
    case Ease::kOutBack:
      return OutBack(t);
    case Ease::kInOutBack:
      return InOutBack(t);
    case Ease::kInElastic:
      return InElastic(t);
    case Ease::kOutElastic:
      return OutElastic(t);
    case Ease::kInOutElastic:
      return InOutElastic(t);
    case Ease::kInBounce:
      return InBounce(t);
    case Ease::kOutBounce:
      return OutBounce(t);
    case Ease::kInOutBounce:
      return InOutBounce(t);
  }
  // Reached only by a value outside the enum, which then plays as linear.
  return t;
}

std::string_view EaseName(Ease ease) {
  const int i = static_cast<int>(ease);
  return i >= 0 && i < kEaseCount ? kNames[static_cast<size_t>(i)] : "Unknown";
}

}  // namespace cs
