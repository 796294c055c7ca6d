/*
 * Feeds frame lengths to a clock and checks the scaled and unscaled times, then the handling of
 * unusable scales and deltas.
 */
#include <gtest/gtest.h>

#include "engine/core/time.h"

namespace cs {
namespace {

TEST(Time, ScaledTimeFollowsTheScaleAndUnscaledDoesNot) {
  struct Case {
    float scale;
    float expectedDelta;
  };
  const float dt = 1.0f / 60;
  for (const Case c : {Case{1, dt}, Case{0.5f, dt * 0.5f}, Case{0.2f, dt * 0.2f}, Case{0, 0}}) {
    Time time;
    time.SetTimeScale(c.scale);
    for (int i = 0; i < 60; ++i)
      time.BeginFrame(dt);
    EXPECT_FLOAT_EQ(time.deltaTime(), c.expectedDelta) << c.scale;
    EXPECT_FLOAT_EQ(time.unscaledDeltaTime(), dt) << c.scale;
    // Sixty frames of 1/60 s add up to 1 s unscaled; at scale 0.2 the scaled clock reaches 0.2 s.
    EXPECT_NEAR(time.time(), 60 * c.expectedDelta, 1e-4) << c.scale;
    EXPECT_NEAR(time.unscaledTime(), 1.0, 1e-4) << c.scale;
    // Sixty calls give 59, so the first frame is number 0.
    EXPECT_EQ(time.frameCount(), 59);
  }
}

TEST(Time, RefusesBadScalesAndClampsStalls) {
  Time time;
  time.SetTimeScale(0.5f);
  // A refused scale leaves the last good one, 0.5, in place.
  time.SetTimeScale(-1);
  time.SetTimeScale(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(time.timeScale(), 0.5f);
  time.BeginFrame(5.0f);  // a debugger pause
  EXPECT_FLOAT_EQ(time.unscaledDeltaTime(), Time::kMaxDelta);
  time.BeginFrame(-1.0f);
  EXPECT_EQ(time.unscaledDeltaTime(), 0.0f);
}

}  // namespace
}  // namespace cs
