// Delayed calls: cancelling, calling early, and chains that schedule themselves.
#include <gtest/gtest.h>

#include <functional>

#include "tween_rig.h"

namespace cs {
namespace {

using test::TweenRig;

// Starts delayed calls on a test world, steps it a frame at a time and counts how often the
// callbacks run. A call can be ended early by its id, start its successor from inside its own
// callback, or be dropped with the object it is linked to. Frame counts follow from 60 frames a
// second.
TEST(DelayedCall, KillingByIdCancelsOrCallsAtOnce) {
  for (bool complete : {false, true}) {
    SCOPED_TRACE(complete ? "completing" : "cancelling");
    TweenRig rig;
    int called = 0, afterwards = 0;
    rig.tweens.DelayedCall(0.5f, [&] { ++called; }).SetId(42).OnComplete([&] { ++afterwards; });
    rig.Frames(10);
    EXPECT_EQ(rig.tweens.Kill(42, complete), 1);
    EXPECT_EQ(called, complete ? 1 : 0) << "completing calls it now, before any frame";
    EXPECT_EQ(afterwards, called);
    // Runs past frame 30, when the 0.5 s call was due, so a call that outlived the kill or fired
    // twice would change the count.
    rig.Frames(60);
    EXPECT_EQ(called, complete ? 1 : 0);
  }
}

TEST(DelayedCall, ChainsThatRescheduleThemselvesKeepTheirRhythm) {
  TweenRig rig;
  std::vector<int64_t> frames;
  std::function<void()> tick = [&] {
    frames.push_back(rig.world.time().frameCount());
    // The size is read after the push, so the third call schedules nothing and the chain ends
    // after about 45 frames.
    if (frames.size() < 3) rig.tweens.DelayedCall(0.25f, tick);
  };
  rig.tweens.DelayedCall(0.25f, tick);
  rig.Frames(120);
  ASSERT_EQ(frames.size(), 3u);
  // A call scheduled inside a callback counts from the next update: 15 frames apart.
  EXPECT_NEAR(static_cast<double>(frames[1] - frames[0]), 15, 1);
  EXPECT_NEAR(static_cast<double>(frames[2] - frames[1]), 15, 1);
}

TEST(DelayedCall, ADestroyedLinkCancelsTheCall) {
  TweenRig rig;
  int called = 0;
  rig.tweens.DelayedCall(0.2f, [&] { ++called; }).SetTarget(*rig.object);
  rig.world.Destroy(rig.object);
  // The call was due after 12 frames, so 30 would show it firing.
  rig.Frames(30);
  EXPECT_EQ(called, 0);
  EXPECT_EQ(rig.tweens.activeCount(), 0u);
}

}  // namespace
}  // namespace cs
