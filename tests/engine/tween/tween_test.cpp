// Single tweens: values of each kind, start/end rules, easing defaults, loops, time scale.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tween_rig.h"

namespace cs {
namespace {

using test::Calls;
using test::Swatch;
using test::TweenRig;

// Uses non-fatal checks, so a wrong vector reports every component that is off instead of stopping
// at the first one; what labels each message.
void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance,
                const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Smallest angle between two rotations, in degrees (atan2 keeps small angles precise).
float AngleBetween(const Quat& a, const Quat& b) {
  // The rotation that turns a into b. For unit quaternions its vector part has length sin(angle /
  // 2) and its w is cos(angle / 2).
  const Quat d = glm::inverse(a) * b;
  // The absolute value of w makes q and -q, which are the same rotation, give the same angle, so
  // the result stays between 0 and 180 degrees.
  return glm::degrees(2 * std::atan2(glm::length(Vec3(d.x, d.y, d.z)), std::abs(d.w)));
}

// A linear one-second move from x = 1 to x = 11, followed frame by frame. One frame covers 10 / 60
// of a unit, 30 frames reach 6 and the 60th ends the tween, so the position, the callback counts
// and the active count are read right there, without a spare frame.
TEST(TweenSystem, MoveStartsAtTheCurrentValueAndLandsExactlyOnTheTarget) {
  TweenRig rig;
  rig.transform().SetPosition({1, 0, 0});
  Calls calls;
  calls.Watch(rig.tweens.Move(rig.transform(), {11, 0, 0}, 1).SetEase(Ease::kLinear));
  rig.Frames(1);
  EXPECT_NEAR(rig.transform().position().x, 1 + 10.0f / 60, 1e-4f);
  rig.Frames(29);
  EXPECT_NEAR(rig.transform().position().x, 6, 1e-3f);
  rig.Frames(30);
  // Compared exactly, unlike the samples on the way: the last update has to store the target
  // itself, not a value with rounding left over from sixty added time steps.
  EXPECT_EQ(rig.transform().position(), Vec3(11, 0, 0));
  EXPECT_EQ(calls.completed, 1);
  // The kill callback also fires when a tween ends by itself, once, in addition to the completion
  // callback.
  EXPECT_EQ(calls.killed, 1);
  // One update for each of the 60 frames, the finishing frame included.
  EXPECT_EQ(calls.updated, 60);
  EXPECT_EQ(rig.tweens.activeCount(), 0u);
  rig.Frames(5);
  EXPECT_EQ(calls.completed, 1) << "a finished tween is gone";
}

// Runs one table of half-second tweens, each in a new rig under a parent at x = 10, and looks only
// at the value left after the tween has ended. The offset parent is what makes world and local
// targets differ.
TEST(TweenSystem, EachKindReachesItsEndValue) {
  struct Case {
    const char* name;
    // Start creates the tween and may first set the swatch or the float; check sees the same
    // objects after the tween has gone.
    std::function<void(TweenRig&, Swatch&, float&)> start;
    std::function<void(TweenRig&, Swatch&, float)> check;
  };
  const std::vector<Case> cases = {
      {"local position under a moved parent",
       [](TweenRig& r, Swatch&, float&) {
         r.tweens.MoveLocal(r.transform(), {1, 2, 3}, 0.5f);
       },
       [](TweenRig& r, Swatch&, float) {
         ExpectNear(r.transform().localPosition(), {1, 2, 3}, 1e-6f, "local");
         // The parent sits at x = 10, so local x = 1 has to appear as world x = 11.
         ExpectNear(r.transform().position(), {11, 2, 3}, 1e-5f, "world");
       }},
      {"world position under a moved parent",
       [](TweenRig& r, Swatch&, float&) {
         r.tweens.Move(r.transform(), {1, 2, 3}, 0.5f);
       },
       [](TweenRig& r, Swatch&, float) {
         ExpectNear(r.transform().position(), {1, 2, 3}, 1e-5f, "world");
       }},
      {"world rotation to Euler angles",
       [](TweenRig& r, Swatch&, float&) {
         r.tweens.Rotate(r.transform(), {20, 90, 0}, 0.5f);
       },
       [](TweenRig& r, Swatch&, float) {
         // Rotations are compared by the angle between them, because one rotation can be written
         // as different Euler triples and as two quaternions of opposite sign.
         EXPECT_LT(AngleBetween(r.transform().rotation(), QuatFromEuler({20, 90, 0})), 0.01f);
       }},
      {"local rotation to Euler angles",
       [](TweenRig& r, Swatch&, float&) {
         r.tweens.RotateLocal(r.transform(), {0, 0, 45}, 0.5f);
       },
       [](TweenRig& r, Swatch&, float) {
         EXPECT_LT(AngleBetween(r.transform().localRotation(), QuatFromEuler({0, 0, 45})), 0.01f);
       }},
      {"world rotation to a quaternion",
       [](TweenRig& r, Swatch&, float&) {
         r.tweens.RotateQuaternion(r.transform(), QuatFromEuler({-30, 10, 5}), 0.5f);
       },
       [](TweenRig& r, Swatch&, float) {
         EXPECT_LT(AngleBetween(r.transform().rotation(), QuatFromEuler({-30, 10, 5})), 0.01f);
       }},
      {"local scale",
       [](TweenRig& r, Swatch&, float&) {
         r.tweens.Scale(r.transform(), {2, 3, 4}, 0.5f);
       },
       [](TweenRig& r, Swatch&, float) {
         ExpectNear(r.transform().localScale(), {2, 3, 4}, 1e-6f, "scale");
       }},
      {"colour",
       [](TweenRig& r, Swatch& s, float&) {
         r.tweens.Tint(s, Color{0.2f, 0.4f, 0.6f, 0.8f}, 0.5f);
       },
       [](TweenRig&, Swatch& s, float) {
         EXPECT_EQ(s.color, (Color{0.2f, 0.4f, 0.6f, 0.8f}));
       }},
      {"alpha leaves the other channels alone",
       [](TweenRig& r, Swatch& s, float&) {
         s.color = {0.1f, 0.2f, 0.3f, 1};
         // Red is changed from the update callback while the fade runs. The end colour has to show
         // that red of 0.9, the green and blue set before the fade, and an alpha of 0.
         r.tweens.Fade(s, 0, 0.5f).OnUpdate([&s] { s.color.r = 0.9f; });
       },
       [](TweenRig&, Swatch& s, float) {
         EXPECT_EQ(s.color, (Color{0.9f, 0.2f, 0.3f, 0}));
       }},
      {"float through getter and setter",
       [](TweenRig& r, Swatch&, float& value) {
         value = 3;
         r.tweens.To([&value] { return value; }, [&value](float v) { value = v; }, -2, 0.5f);
       },
       [](TweenRig&, Swatch&, float value) { EXPECT_EQ(value, -2.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TweenRig rig;
    SceneObject* parent = rig.world.CreateObject("Parent");
    parent->transform().SetPosition({10, 0, 0});
    rig.object->SetParent(parent, false);
    auto* swatch = rig.object->AddComponent<Swatch>();
    // The float case captures this variable by reference in its getter and setter, so it has to
    // stay alive for as long as that tween runs.
    float value = 0;
    c.start(rig, *swatch, value);
    // Half a second is 30 frames; the 31st leaves room for rounding in the summed time steps.
    rig.Frames(31);
    EXPECT_EQ(rig.tweens.activeCount(), 0u);
    c.check(rig, *swatch, value);
  }
}

// Follows a From tween with a delay of 0.5 s, which is 30 frames. The target changes during the
// wait, which shows that its value is read when the delay ends and not when the tween is created.
TEST(TweenSystem, StartValueIsReadWhenTheDelayEnds) {
  TweenRig rig;
  Calls calls;
  float value = 0;
  // From makes the given 10 the start, and the value held by the target becomes the end.
  calls.Watch(rig.tweens.To([&] { return value; }, [&](float v) { value = v; }, 10, 1)
                  .SetEase(Ease::kLinear)
                  .From()
                  .SetDelay(0.5f));
  rig.Frames(20);  // 0.33 s: waiting
  EXPECT_EQ(value, 0) << "the from value waits for the delay";
  EXPECT_EQ(calls.updated, 0);
  // Had the tween read the target at its creation, the end would be 0, and the half-way value
  // below would be 5 instead of 7.
  value = 4;       // whatever the target holds when the delay ends is the end of a From tween
  rig.Frames(10);  // the delay ends at exactly 0.5 s
  EXPECT_NEAR(value, 10, 1e-3f) << "t = 0 is the start value";
  rig.Frames(30);
  // Half way from 10 to 4, as the second of play is counted from the end of the delay: 10 - 6 ×
  // 0.5 = 7.
  EXPECT_NEAR(value, 7, 1e-3f);
  rig.Frames(31);
  EXPECT_EQ(value, 4);
  EXPECT_EQ(calls.completed, 1);
}

// Crosses the two flags. Relative adds the given 5 to the current 2, which makes 7; From then
// starts at the given or summed value and ends at the current one. With both set the tween runs
// from 7 to 2 and passes 4.5 half way.
TEST(TweenSystem, FromAndRelativeChooseTheStartAndTheEnd) {
  struct Case {
    bool from, relative;
    float middle, end;
  };
  // The object is at 2 and the given value is 5.
  const std::vector<Case> cases = {{false, false, 3.5f, 5},
                                   {false, true, 4.5f, 7},
                                   {true, false, 3.5f, 2},
                                   {true, true, 4.5f, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " relative " << c.relative);
    TweenRig rig;
    rig.transform().SetPosition({2, 0, 0});
    Tween t = rig.tweens.Move(rig.transform(), {5, 0, 0}, 1).SetEase(Ease::kLinear);
    // The flags are set through the handle after the tween exists but before the first frame, so
    // they still decide where it starts and ends.
    t.SetRelative(c.relative);
    if (c.from) t.From();
    rig.Frames(30);
    EXPECT_NEAR(rig.transform().position().x, c.middle, 1e-3f);
    rig.Frames(31);
    EXPECT_NEAR(rig.transform().position().x, c.end, 1e-5f);
  }
}

TEST(TweenSystem, DefaultEaseIsOutQuadUntilTheGameChangesIt) {
  // Half way through, OutQuad gives 1 - (1 - 0.5)² = 0.75, while linear gives 0.5, so the sample
  // at 30 frames tells the two apart.
  for (const auto& [ease, atHalf] : {std::pair{Ease::kOutQuad, 0.75f}, {Ease::kLinear, 0.5f}}) {
    TweenRig rig;
    EXPECT_EQ(rig.tweens.defaultEase(), Ease::kOutQuad);
    // Set before the tween is created, which itself names no ease and so has to take the default.
    rig.tweens.SetDefaultEase(ease);
    float value = 0;
    rig.tweens.To([&] { return value; }, [&](float v) { value = v; }, 1, 1);
    rig.Frames(30);
    EXPECT_NEAR(value, atHalf, 1e-3f) << EaseName(ease);
  }
}

// The end angle alone can't show which way a rotation went, so each case also checks the
// orientation at half time. From yaw 10 to 350 the short way is 20 degrees back through 0; a
// relative 360 must instead pass 190 and return to 10.
TEST(TweenSystem, RotationsTakeTheShortWayUnlessRelative) {
  struct Case {
    const char* name;
    Vec3 startEuler;
    std::function<Tween(TweenRig&)> make;
    Vec3 middleEuler, endEuler;
  };
  const std::vector<Case> cases = {
      {"yaw 10 to 350 turns back through 0",
       {0, 10, 0},
       [](TweenRig& r) {
         return r.tweens.Rotate(r.transform(), {0, 350, 0}, 1);
       },
       {0, 0, 0},
       {0, 350, 0}},
      {"quaternion to yaw 270 turns the 90 degrees the other way",
       {0, 0, 0},
       [](TweenRig& r) {
         // A yaw of 270 equals -90, so the short way is half done at -45, written here as 315.
         return r.tweens.RotateQuaternion(r.transform(), QuatFromEuler({0, 270, 0}), 1);
       },
       {0, 315, 0},
       {0, 270, 0}},
      {"relative 360 on yaw spins a full turn",
       {0, 10, 0},
       [](TweenRig& r) {
         return r.tweens.Rotate(r.transform(), {0, 360, 0}, 1).SetRelative();
       },
       {0, 190, 0},
       {0, 10, 0}},
      {"local rotation relative to a turned parent",
       {0, 0, 0},
       [](TweenRig& r) {
         return r.tweens.RotateLocal(r.transform(), {0, 0, 90}, 1).SetRelative();
       },
       {0, 0, 45},
       {0, 0, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TweenRig rig;
    rig.transform().SetLocalEulerAngles(c.startEuler);
    c.make(rig).SetEase(Ease::kLinear);
    rig.Frames(30);
    // World and local tweens are both read as local rotation. The test gives the object no parent,
    // so the two agree.
    EXPECT_LT(AngleBetween(rig.transform().localRotation(), QuatFromEuler(c.middleEuler)), 0.1f);
    rig.Frames(31);
    EXPECT_LT(AngleBetween(rig.transform().localRotation(), QuatFromEuler(c.endEuler)), 0.01f);
  }
}

// Samples at 75 frames, a quarter into the second loop: restart has begun again at 0.25, yoyo is
// on its way back at 0.75, and incremental has added a whole loop to reach 1.25. The rows with one
// and zero loops are already finished at 1.
TEST(TweenLoops, RestartYoyoAndIncrementalPlayEachLoop) {
  struct Case {
    int loops;
    LoopType type;
    float at1_25s, atEnd;
  };
  // The yoyo end depends on the number of loops: three finish going forward at 1, two finish going
  // back at 0. A loop count of zero plays once, as one does.
  const std::vector<Case> cases = {
      {3, LoopType::kRestart, 0.25f, 1}, {3, LoopType::kYoyo, 0.75f, 1},
      {2, LoopType::kYoyo, 0.75f, 0},    {3, LoopType::kIncremental, 1.25f, 3},
      {1, LoopType::kYoyo, 1, 1},        {0, LoopType::kRestart, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.loops << " loops of type " << static_cast<int>(c.type));
    TweenRig rig;
    float value = 0;
    Calls calls;
    calls.Watch(rig.tweens.To([&] { return value; }, [&](float v) { value = v; }, 1, 1)
                    .SetEase(Ease::kLinear)
                    .SetLoops(c.loops, c.type));
    rig.Frames(75);
    EXPECT_NEAR(value, c.at1_25s, 1e-3f);
    // Brings the total to 275 frames, about 4.6 s, which is past the longest case of three
    // one-second loops.
    rig.Frames(200);
    EXPECT_NEAR(value, c.atEnd, 1e-5f);
    // Completion is reported once for the whole tween, not once for each loop.
    EXPECT_EQ(calls.completed, 1);
    EXPECT_EQ(calls.killed, 1);
  }
}

// An endless incremental move gains one unit per second and must not complete by itself. Complete
// then jumps to the end of the loop in progress, since there is no last loop to jump to.
TEST(TweenLoops, EndlessLoopsRunUntilCompletedAtTheEndOfTheCurrentLoop) {
  TweenRig rig;
  rig.transform().SetPosition({0, 0, 0});
  Calls calls;
  Tween t = calls.Watch(rig.tweens.Move(rig.transform(), {1, 0, 0}, 1)
                            .SetEase(Ease::kLinear)
                            .SetLoops(kInfiniteLoops, LoopType::kIncremental));
  rig.Frames(600);
  EXPECT_TRUE(t.IsActive());
  EXPECT_EQ(calls.completed, 0);
  rig.Frames(30);  // 10.5 s: half way through the eleventh loop
  EXPECT_NEAR(rig.transform().position().x, 10.5f, 1e-2f);
  t.Complete();
  // No frame runs between Complete and these checks, so the final value, both callbacks and the
  // inactive handle must be in place when the call returns.
  EXPECT_NEAR(rig.transform().position().x, 11, 1e-4f);
  EXPECT_EQ(calls.completed, 1);
  EXPECT_EQ(calls.killed, 1);
  EXPECT_FALSE(t.IsActive());
}

// A one-second tween or delayed call needs 60 / timeScale frames in scaled time, so 120 at 0.5 and
// 300 at 0.2, and 60 frames at either scale when it ignores the time scale.
TEST(TweenTime, ScaledAndUnscaledTweensAndDelayedCallsUnderSlowMotion) {
  struct Case {
    float timeScale;
    bool ignoreTimeScale;
    bool delayedCall;
    int frames;  // until a one-second tween or call finishes
  };
  const std::vector<Case> cases = {
      {0.5f, false, false, 120}, {0.5f, true, false, 60},  {0.2f, false, false, 300},
      {0.2f, true, false, 60},   {0.5f, false, true, 120}, {0.5f, true, true, 60},
      {0.2f, false, true, 300},  {0.2f, true, true, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.timeScale << " ignore " << c.ignoreTimeScale
                                    << (c.delayedCall ? " delayed call" : " tween"));
    TweenRig rig;
    rig.world.time().SetTimeScale(c.timeScale);
    // If the callback doesn't run, -1 remains, which is far from every expected frame count.
    int doneAt = -1;
    // The frame count is read inside the callback and raised by one to give the number of frames
    // run; the check allows one frame either way.
    auto done = [&] { doneAt = static_cast<int>(rig.world.time().frameCount()) + 1; };
    if (c.delayedCall)
      rig.tweens.DelayedCall(1, done).SetIgnoreTimeScale(c.ignoreTimeScale);
    else
      rig.tweens.Move(rig.transform(), {1, 0, 0}, 1)
          .SetIgnoreTimeScale(c.ignoreTimeScale)
          .OnComplete(done);
    // Goes past the slowest case, which needs 300 frames.
    rig.Frames(400);
    EXPECT_NEAR(doneAt, c.frames, 1);
  }
}

TEST(TweenTime, PausedTweensHoldTheirPlace) {
  TweenRig rig;
  float value = 0;
  Tween t = rig.tweens.To([&] { return value; }, [&](float v) { value = v; }, 1, 1)
                .SetEase(Ease::kLinear);
  rig.Frames(30);
  t.Pause();
  EXPECT_FALSE(t.IsPlaying());
  // Two seconds of frames, enough to finish the tween several times over if the pause didn't hold
  // it.
  rig.Frames(120);
  EXPECT_NEAR(value, 0.5f, 1e-3f);
  t.Play();
  // Only the remaining half second is left to play, 30 frames and one to spare, so resuming must
  // not start again from the beginning.
  rig.Frames(31);
  EXPECT_EQ(value, 1);
}

TEST(TweenSystem, ZeroDurationLandsOnTheFirstUpdate) {
  TweenRig rig;
  Calls calls;
  calls.Watch(rig.tweens.Scale(rig.transform(), 3, 0));
  rig.Frames(1);
  // The single number 3 scales all three axes, and the value is exact after one frame although the
  // duration gives no progress to divide by.
  EXPECT_EQ(rig.transform().localScale(), Vec3(3));
  EXPECT_EQ(calls.completed, 1);
}

TEST(TweenSystem, BadArgumentsAreReportedAndReplacedBySafeValues) {
  TweenRig rig;
  // Created before the tween calls, so that the messages they log while being set up are captured.
  LogCapture log;
  Calls calls;
  // Both values are reported, and the tween then acts as one without duration or delay: it
  // completes on the first frame below.
  calls.Watch(rig.tweens.Move(rig.transform(), {1, 0, 0}, -2).SetDelay(std::nanf("")));
  // A plain move has no path, so setting a resolution on it only logs a warning.
  rig.tweens.Move(rig.transform(), {1, 0, 0}, 1).SetResolution(4);
  EXPECT_TRUE(log.Contains(LogLevel::kError, "duration of -2"));
  EXPECT_TRUE(log.Contains(LogLevel::kError, "delay of nan"));
  EXPECT_TRUE(log.Contains(LogLevel::kWarn, "only applies to path tweens"));
  rig.Frames(1);
  EXPECT_EQ(calls.completed, 1);
}

// Runs the same shake under chosen seeds and compares the whole trail, not just the end, because
// every shake ends where it started.
TEST(TweenShake, ReturnsToTheStartStaysWithinStrengthAndRepeatsWithTheSeed) {
  auto run = [](uint64_t seed, bool rotation) {
    TweenRig rig(seed);
    rig.transform().SetLocalPosition({1, 2, 3});
    rig.transform().SetLocalEulerAngles({0, 30, 0});
    // No strength on z, so the z offset has to be exactly zero on every frame.
    const Vec3 strength(0.5f, 1, 0);
    if (rotation)
      rig.tweens.ShakeRotation(rig.transform(), 1, Vec3(10, 20, 0));
    else
      rig.tweens.ShakePosition(rig.transform(), 1, strength);
    std::vector<Vec3> trail;
    float biggest = 0;
    // The shake lasts 60 frames; the 61st lets it finish before the checks after the loop.
    for (int i = 0; i < 61; ++i) {
      rig.Frames(1);
      const Vec3 offset = rig.transform().localPosition() - Vec3(1, 2, 3);
      EXPECT_LE(std::abs(offset.x), 0.5f + 1e-5f);
      EXPECT_LE(std::abs(offset.y), 1.0f + 1e-5f);
      EXPECT_EQ(offset.z, 0);
      biggest = std::max(biggest, glm::length(offset));
      // Records what the mode shakes, Euler angles or position offset, so that the comparisons
      // between seeds have something that moves.
      trail.push_back(rotation ? EulerFromQuat(rig.transform().localRotation()) : offset);
    }
    if (rotation) {
      EXPECT_LT(AngleBetween(rig.transform().localRotation(), QuatFromEuler({0, 30, 0})), 1e-3f);
    } else {
      EXPECT_GT(biggest, 0.1f) << "it shook";
      EXPECT_EQ(rig.transform().localPosition(), Vec3(1, 2, 3));
    }
    EXPECT_EQ(rig.tweens.activeCount(), 0u);
    return trail;
  };
  for (bool rotation : {false, true}) {
    SCOPED_TRACE(rotation ? "rotation" : "position");
    // Exact equality of two separate runs: each has its own world, so the seed alone must fix the
    // random sequence.
    EXPECT_EQ(run(7, rotation), run(7, rotation));
    EXPECT_NE(run(7, rotation), run(8, rotation));
  }
}

}  // namespace
}  // namespace cs
