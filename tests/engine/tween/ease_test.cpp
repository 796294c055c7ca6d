// Easing curves against values worked out by hand from the standard formulas.
#include <gtest/gtest.h>

#include <vector>

#include "engine/tween/ease.h"

namespace cs {
namespace {

// Checks the easing function in three ways: against fixed values at the start, middle and end, by
// the relations between the in, out and in-out forms of a family, and with progress outside 0 to
// 1. The first and last tests cover the whole enum through its count, while the middle one works
// from a table of families.
TEST(Ease, EveryCurveAtStartMiddleAndEnd) {
  struct Case {
    Ease ease;
    float atHalf;
  };
  // Back: 1.70158 overshoot; elastic: 2^-5 * sin(±pi/6)-style terms; bounce: 7.5625 * (1/22)^2.
  const std::vector<Case> cases = {
      {Ease::kLinear, 0.5f},       {Ease::kInQuad, 0.25f},         {Ease::kOutQuad, 0.75f},
      {Ease::kInOutQuad, 0.5f},    {Ease::kInCubic, 0.125f},       {Ease::kOutCubic, 0.875f},
      {Ease::kInOutCubic, 0.5f},   {Ease::kInQuart, 0.0625f},      {Ease::kOutQuart, 0.9375f},
      {Ease::kInOutQuart, 0.5f},   {Ease::kInSine, 0.2928932f},    {Ease::kOutSine, 0.7071068f},
      {Ease::kInOutSine, 0.5f},    {Ease::kInExpo, 0.03125f},      {Ease::kOutExpo, 0.96875f},
      {Ease::kInOutExpo, 0.5f},    {Ease::kInBack, -0.0876975f},   {Ease::kOutBack, 1.0876975f},
      {Ease::kInOutBack, 0.5f},    {Ease::kInElastic, -0.015625f}, {Ease::kOutElastic, 1.015625f},
      {Ease::kInOutElastic, 0.5f}, {Ease::kInBounce, 0.234375f},   {Ease::kOutBounce, 0.765625f},
      {Ease::kInOutBounce, 0.5f},
  };
  // Stops before the loop if the table and the enum differ in size, so a newly added curve needs a
  // row here. Two rows worked out: in-back at 0.5 is 0.25 * (2.70158 * 0.5 - 1.70158) =
  // -0.0876975, and out-bounce is 0.015625 + 0.75 = 0.765625.
  ASSERT_EQ(cases.size(), static_cast<size_t>(kEaseCount)) << "a curve is missing from the table";
  for (const Case& c : cases) {
    // The ends are compared exactly, with no tolerance, so that an eased value starts and lands
    // precisely on its end points.
    EXPECT_EQ(EvaluateEase(c.ease, 0), 0.0f) << EaseName(c.ease);
    EXPECT_EQ(EvaluateEase(c.ease, 1), 1.0f) << EaseName(c.ease);
    EXPECT_NEAR(EvaluateEase(c.ease, 0.5f), c.atHalf, 1e-5f) << EaseName(c.ease);
  }
}

TEST(Ease, OutMirrorsInAndInOutJoinsTheirHalves) {
  struct Family {
    Ease in, out, inOut;
    bool inOutIsHalves;  // back and elastic use their own constants in the in-out form
  };
  const std::vector<Family> families = {
      {Ease::kInQuad, Ease::kOutQuad, Ease::kInOutQuad, true},
      {Ease::kInCubic, Ease::kOutCubic, Ease::kInOutCubic, true},
      {Ease::kInQuart, Ease::kOutQuart, Ease::kInOutQuart, true},
      {Ease::kInSine, Ease::kOutSine, Ease::kInOutSine, true},
      {Ease::kInExpo, Ease::kOutExpo, Ease::kInOutExpo, true},
      {Ease::kInBack, Ease::kOutBack, Ease::kInOutBack, false},
      {Ease::kInElastic, Ease::kOutElastic, Ease::kInOutElastic, false},
      {Ease::kInBounce, Ease::kOutBounce, Ease::kInOutBounce, true},
  };
  for (const Family& f : families) {
    // Ten samples from 0.05 to 0.95, which step over 0.5, where the two halves meet.
    for (float t = 0.05f; t < 1; t += 0.1f) {
      // Out is in turned by half a turn: for quad at 0.25, 1 - 0.75 * 0.75 = 0.4375.
      EXPECT_NEAR(EvaluateEase(f.out, t), 1 - EvaluateEase(f.in, 1 - t), 1e-5f)
          << EaseName(f.out) << " at " << t;
      if (!f.inOutIsHalves) continue;
      // Each half runs its curve at double speed and half height: in-out quad at 0.25 is 0.25 / 2
      // = 0.125, and at 0.75 it is 0.5 + 0.75 / 2 = 0.875.
      const float halves =
          t < 0.5f ? EvaluateEase(f.in, 2 * t) / 2 : 0.5f + EvaluateEase(f.out, 2 * t - 1) / 2;
      EXPECT_NEAR(EvaluateEase(f.inOut, t), halves, 1e-5f) << EaseName(f.inOut) << " at " << t;
    }
  }
}

TEST(Ease, ProgressOutsideTheRangeIsClamped) {
  for (int i = 0; i < kEaseCount; ++i) {
    // The cast relies on the enumerators running from 0 without gaps.
    const auto ease = static_cast<Ease>(i);
    EXPECT_EQ(EvaluateEase(ease, -0.5f), 0.0f) << EaseName(ease);
    EXPECT_EQ(EvaluateEase(ease, 2.0f), 1.0f) << EaseName(ease);
  }
}

}  // namespace
}  // namespace cs
