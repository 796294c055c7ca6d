// The impact shake and flash: how they ease out on real time, how impacts combine, the switch
// that turns them off, and the matrix that moves the picture.
#include "engine/render/screen_feedback.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace cs {
namespace {

constexpr float kStep = 1.0f / 60;

void Advance(ScreenFeedback& f, float seconds) {
  for (int i = 0, n = static_cast<int>(std::lround(seconds / kStep)); i < n; ++i)
    f.Advance(kStep);
}

TEST(ScreenFeedback, ShakeAndFlashEaseOutToNothingOverTheirDuration) {
  ScreenFeedback f;
  EXPECT_FALSE(f.active());
  f.AddShake(20, 0.5f);
  f.AddFlash(0.6f, 0.2f);
  EXPECT_FLOAT_EQ(f.shakeStrength(), 20);
  EXPECT_FLOAT_EQ(f.flashAlpha(), 0.6f);
  float biggest = 0;
  for (int i = 0; i < 15; ++i) {  // a quarter of a second
    f.Advance(kStep);
    biggest = std::max(biggest, glm::length(f.shakeOffset()));
    EXPECT_LE(glm::length(f.shakeOffset()), f.shakeStrength() * 1.0001f) << "within its strength";
  }
  EXPECT_GT(biggest, 2.0f) << "it does move the view";
  EXPECT_NEAR(f.shakeStrength(), 20 * 0.25f, 0.01f) << "half-way: a quarter of the strength";
  EXPECT_FLOAT_EQ(f.flashAlpha(), 0) << "the flash is over after its 0.2 s";
  Advance(f, 0.25f);
  EXPECT_FALSE(f.active());
  EXPECT_EQ(f.shakeOffset(), Vec2(0));
  EXPECT_EQ(f.shakeRoll(), 0);
}

TEST(ScreenFeedback, AWeakerImpactNeverCutsAStrongerOneShort) {
  struct Case {
    const char* name;
    float second;         // amplitude of the second shake, 0.1 s after a 20 px one of 0.5 s
    float strengthAfter;  // right after it
  };
  const float left = 20 * 0.8f * 0.8f;  // what the first shake has left after 0.1 s
  for (const Case& c : {Case{"weaker: ignored", 5, left}, Case{"stronger: replaces", 30, 30}}) {
    SCOPED_TRACE(c.name);
    ScreenFeedback f;
    f.AddShake(20, 0.5f);
    Advance(f, 0.1f);
    f.AddShake(c.second, 0.1f);
    EXPECT_NEAR(f.shakeStrength(), c.strengthAfter, 0.01f);
  }
  ScreenFeedback f;
  f.AddFlash(0.5f, 1);
  f.AddFlash(0.2f, 1);
  EXPECT_FLOAT_EQ(f.flashAlpha(), 0.5f);
}

TEST(ScreenFeedback, UnusableValuesAreIgnored) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (auto [strength, duration] : {std::pair{-5.0f, 1.0f},
                                    {5.0f, 0.0f},
                                    {5.0f, -1.0f},
                                    {nan, 1.0f},
                                    {5.0f, nan},
                                    {inf, 1.0f}}) {
    ScreenFeedback f;
    f.AddShake(strength, duration);
    f.AddFlash(strength, duration);
    EXPECT_FALSE(f.active()) << strength << " for " << duration;
  }
  ScreenFeedback f;
  f.AddFlash(3, 1);
  EXPECT_FLOAT_EQ(f.flashAlpha(), 1) << "alpha is capped at 1";
}

TEST(ScreenFeedback, TheSameImpactsGiveTheSameWobble) {
  ScreenFeedback a, b;
  for (ScreenFeedback* f : {&a, &b}) {
    f->AddShake(12, 0.3f);
    Advance(*f, 0.1f);
    f->AddShake(30, 0.4f);
  }
  for (int i = 0; i < 20; ++i) {
    a.Advance(kStep);
    b.Advance(kStep);
    ASSERT_EQ(a.shakeOffset(), b.shakeOffset()) << "frame " << i;
    ASSERT_EQ(a.shakeRoll(), b.shakeRoll()) << "frame " << i;
  }
}

TEST(ScreenFeedback, SwitchedOffItStopsAtOnceAndIgnoresImpactsUntilSwitchedOn) {
  ScreenFeedback f;
  f.AddShake(20, 1);
  f.AddFlash(0.5f, 1);
  f.SetEnabled(false);
  EXPECT_FALSE(f.active());
  f.AddShake(20, 1);
  f.AddFlash(0.5f, 1);
  EXPECT_FALSE(f.active());
  EXPECT_EQ(f.ViewKick({540, 960}), Mat4(1));
  f.SetEnabled(true);
  f.AddShake(20, 1);
  EXPECT_TRUE(f.active());
}

TEST(ScreenFeedback, TheViewKickMovesThePictureByTheOffsetInPixelsAndTurnsItWithoutShear) {
  ScreenFeedback f;
  EXPECT_EQ(f.ViewKick({540, 960}), Mat4(1)) << "nothing shaking";
  f.AddShake(96, 1);
  f.Advance(0.05f);
  const glm::ivec2 size{540, 960};
  const Mat4 kick = f.ViewKick(size);
  const auto toPixels = [&](const Vec4& clip) {
    return Vec2((clip.x / clip.w + 1) * 0.5f * size.x, (1 - clip.y / clip.w) * 0.5f * size.y);
  };
  // The centre moves by the offset, scaled from the reference height to this screen.
  const Vec2 centre = toPixels(kick * Vec4(0, 0, 0.5f, 1));
  const Vec2 expected = Vec2(270, 480) + f.shakeOffset() * (960.0f / 1920.0f);
  EXPECT_NEAR(centre.x, expected.x, 1e-3f);
  EXPECT_NEAR(centre.y, expected.y, 1e-3f);
  // Pixel distances from the centre stay as they were: a roll, not a squash.
  for (const Vec4& p : {Vec4(0.5f, 0, 0, 1), Vec4(0, 0.5f, 0, 1), Vec4(-0.3f, 0.7f, 0, 1)}) {
    const Vec2 before = toPixels(p) - Vec2(270, 480);
    const Vec2 after = toPixels(kick * p) - centre;
    EXPECT_NEAR(glm::length(after), glm::length(before), 1e-2f);
  }
  EXPECT_NE(f.shakeRoll(), 0);
  // Depth is left alone, so the depth test sees the scene as it is.
  EXPECT_FLOAT_EQ((kick * Vec4(0.1f, 0.2f, 0.37f, 1)).z, 0.37f);
}

}  // namespace
}  // namespace cs
