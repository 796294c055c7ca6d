// Ending tweens: kills by id, target and handle, completing, destroyed targets, and callbacks
// that start, kill and complete tweens or destroy objects while the system runs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tween_rig.h"

namespace cs {
namespace {

using test::Calls;
using test::Swatch;
using test::TweenRig;

// Ends tweens in every way the tests need, from outside and from inside running callbacks, and
// checks which callbacks follow and what is left active. Completing jumps to the end value and
// runs the complete and kill callbacks, a plain kill runs the kill callback alone, and a destroyed
// target runs neither. The last tests look at the storage behind the handles: an ended tween's
// handle must not reach whatever takes its slot, and growth must not disturb tweens already
// stored.
enum class Group { kLevel = 7 };

TEST(TweenKill, ByIdTargetHandleOrAllWithAndWithoutCompleting) {
  struct Case {
    const char* name;
    std::function<int(TweenRig&, Tween&, SceneObject&)> kill;
    bool complete;
    int expectedKilled;  // by the call, when it reports a count
  };
  // The handle cases use the comma operator to return a fixed 1, since they have no count to take
  // from the call.
  const std::vector<Case> cases = {
      {"id", [](TweenRig& r, Tween&, SceneObject&) { return r.tweens.Kill("intro", false); }, false,
       1},
      {"id, completing",
       [](TweenRig& r, Tween&, SceneObject&) { return r.tweens.Kill("intro", true); }, true, 1},
      {"target", [](TweenRig& r, Tween&, SceneObject& o) { return r.tweens.KillTarget(o); }, false,
       1},
      {"target's transform, completing",
       [](TweenRig& r, Tween&, SceneObject& o) { return r.tweens.KillTarget(o.transform(), true); },
       true, 1},
      {"handle", [](TweenRig&, Tween& t, SceneObject&) { return t.Kill(), 1; }, false, 1},
      {"handle, completing", [](TweenRig&, Tween& t, SceneObject&) { return t.Complete(), 1; },
       true, 1},
      {"all", [](TweenRig& r, Tween&, SceneObject&) { return r.tweens.KillAll(); }, false, 2},
      {"all, completing", [](TweenRig& r, Tween&, SceneObject&) { return r.tweens.KillAll(true); },
       true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TweenRig rig;
    SceneObject* other = rig.world.CreateObject("Bystander");
    Calls calls, otherCalls;
    Tween t = calls.Watch(rig.tweens.Move(rig.transform(), {4, 0, 0}, 1).SetId("intro"));
    otherCalls.Watch(rig.tweens.Move(other->transform(), {4, 0, 0}, 1).SetId("outro"));
    // Stops a sixth of the way through, so x can equal 4 below just when the call completed the
    // tween.
    rig.Frames(10);
    EXPECT_EQ(c.kill(rig, t, *rig.object), c.expectedKilled);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(calls.completed, c.complete ? 1 : 0);
    EXPECT_EQ(calls.killed, 1);
    EXPECT_EQ(rig.transform().position().x == 4, c.complete) << "completing jumps to the end";
    const float stoppedAt = rig.transform().position().x;
    rig.Frames(70);
    EXPECT_EQ(rig.transform().position().x, stoppedAt) << "a killed tween no longer moves";
    EXPECT_EQ(calls.completed, c.complete ? 1 : 0) << "callbacks run once";
    EXPECT_EQ(calls.killed, 1);
    const bool bystanderKilled = c.expectedKilled == 2;
    // The bystander misses its completion in one case, KillAll without completing. KillAll(true)
    // completes it, and in the other cases it plays out, as 80 frames are more than its 60.
    EXPECT_EQ(otherCalls.completed, bystanderKilled && !c.complete ? 0 : 1);
    // A tween that ends by itself runs its kill callback too, so the count is 1 in every case.
    EXPECT_EQ(otherCalls.killed, 1);
  }
}

TEST(TweenKill, IdsOfEachKindMatchOnlyThemselves) {
  TweenRig rig;
  SceneObject* level = rig.world.CreateObject("Level");
  std::vector<Tween> tweens;
  // One id of each kind: a number, the same digit as text, a long string built from a temporary,
  // an object and an enum value. The later lookup of the long name passes a different string, so
  // it has to match by content.
  const std::vector<TweenId> ids = {
      TweenId(3), TweenId("3"), TweenId(std::string("a long level name, past the small buffer")),
      TweenId(level), TweenId(Group::kLevel)};
  for (const TweenId& id : ids)
    tweens.push_back(rig.tweens.DelayedCall(1, [] {}).SetId(id));
  EXPECT_EQ(rig.tweens.Kill(TweenId{}), 0) << "no id is not a group";
  EXPECT_EQ(rig.tweens.Kill(3), 1);
  EXPECT_TRUE(tweens[1].IsActive()) << "3 and \"3\" differ";
  EXPECT_EQ(rig.tweens.Kill(std::string_view("3")), 1);
  EXPECT_TRUE(rig.tweens.IsTweening("a long level name, past the small buffer"));
  EXPECT_EQ(rig.tweens.Kill(Ref<SceneObject>(level)), 1);
  // Tells the enum id apart from the object id just killed.
  EXPECT_TRUE(tweens[4].IsActive());
  EXPECT_EQ(rig.tweens.Kill(7), 1) << "an enum id is its number";
  // Four of the five are gone; the tween with the long name is left.
  EXPECT_EQ(rig.tweens.activeCount(), 1u);
}

TEST(TweenKill, KillTargetFindsComponentsOfTheObjectAndLinkedTweens) {
  TweenRig rig;
  auto* swatch = rig.object->AddComponent<Swatch>();
  float value = 0;
  Tween fade = rig.tweens.Fade(*swatch, 0, 1);
  Tween linked = rig.tweens.To([&] { return value; }, [&](float v) { value = v; }, 1, 1)
                     .SetTarget(*rig.object);
  // Has neither a target nor a link, so there is nothing to tie it to the object, although it
  // reads the same variable as the linked tween.
  Tween loose = rig.tweens.To([&] { return value; }, [](float) {}, 1, 1);
  // Two are found: the fade through the component's owner, and the other through the link made by
  // SetTarget.
  EXPECT_EQ(rig.tweens.KillTarget(*rig.object), 2);
  EXPECT_FALSE(fade.IsActive());
  EXPECT_FALSE(linked.IsActive());
  EXPECT_TRUE(loose.IsActive());
}

TEST(TweenKill, DestroyedTargetEndsItsTweensSilently) {
  struct Case {
    const char* name;
    bool destroyNow;
    bool colour;
  };
  for (const Case& c : {Case{"deferred destroy", false, false}, Case{"destroy now", true, false},
                        Case{"colour of a destroyed component", true, true}}) {
    SCOPED_TRACE(c.name);
    TweenRig rig;
    auto* swatch = rig.object->AddComponent<Swatch>();
    Calls calls;
    Tween t = c.colour ? rig.tweens.Tint(*swatch, Color{0, 0, 0, 0}, 1)
                       : rig.tweens.Move(rig.transform(), {5, 0, 0}, 1);
    calls.Watch(t);
    float value = 0;
    Calls linkedCalls;
    linkedCalls.Watch(rig.tweens.To([&] { return value; }, [&](float v) { value = v; }, 1, 1)
                          .SetTarget(*rig.object));
    rig.Frames(10);
    if (c.colour)
      rig.world.DestroyNow(swatch);
    else if (c.destroyNow)
      rig.world.DestroyNow(rig.object);
    else
      rig.world.Destroy(rig.object);
    rig.Frames(2);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(calls.completed + calls.killed, 0) << "no callbacks for a dead target";
    // Ten updates ran before the destruction. Destroy takes effect at the end of the following
    // frame, which gives the tween an eleventh, while DestroyNow leaves it at ten.
    EXPECT_EQ(calls.updated, c.destroyNow ? 10 : 11) << "a deferred destroy still ends its frame";
    // In the colour case just the component is destroyed. The linked tween belongs to the object,
    // which lives on, so it plays to its end and does run its callbacks.
    if (!c.colour) {
      EXPECT_EQ(linkedCalls.completed + linkedCalls.killed, 0);
    }
    rig.Frames(60);
    EXPECT_EQ(rig.tweens.activeCount(), 0u);
  }
}

TEST(TweenCallbacks, ATweenThatKillsOrCompletesItselfRunsEachCallbackOnce) {
  struct Case {
    const char* name;
    bool fromUpdate;  // else from OnComplete
    bool complete;
    int expectedCompleted;
  };
  const std::vector<Case> cases = {{"kill from OnUpdate", true, false, 0},
                                   {"complete from OnUpdate", true, true, 1},
                                   {"kill from OnComplete", false, false, 1},
                                   {"complete from OnComplete", false, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TweenRig rig;
    Calls calls;
    Tween t = calls.Watch(rig.tweens.Move(rig.transform(), {1, 0, 0}, 0.5f));
    // Ends the tween through a copy of its handle while one of that tween's own callbacks is still
    // running.
    std::function<void()> selfEnd = [&] {
      Tween self = t;
      self.Kill(c.complete);
    };
    if (c.fromUpdate)
      t.OnUpdate([&] {
        ++calls.updated;
        // The fifth of about 30 updates, so the tween is ended well before its natural end.
        // Testing for equality makes this happen a single time.
        if (calls.updated == 5) selfEnd();
      });
    else
      t.OnComplete([&] {
        // This callback takes the place of the counting one set by Watch, so it has to count for
        // itself.
        ++calls.completed;
        selfEnd();
      });
    rig.Frames(60);
    EXPECT_EQ(calls.completed, c.expectedCompleted);
    // A kill or complete made while the tween is already ending must not run the kill callback a
    // second time.
    EXPECT_EQ(calls.killed, 1);
    EXPECT_EQ(rig.tweens.activeCount(), 0u);
  }
}

TEST(TweenCallbacks, TweensStartedInsideACallbackBeginOnTheNextUpdate) {
  TweenRig rig;
  SceneObject* other = rig.world.CreateObject("Other");
  int secondUpdates = 0;
  // Frame counts are not negative, so -1 means that the call has not fired yet.
  int64_t startedFrame = -1;
  rig.tweens.DelayedCall(0.1f, [&] {
    startedFrame = rig.world.time().frameCount();
    rig.tweens.Move(other->transform(), {1, 0, 0}, 0.5f).SetEase(Ease::kLinear).OnUpdate([&] {
      ++secondUpdates;
    });
  });
  // Steps singly and stops right after the frame in which the call fired, so the checks below see
  // the new tween before its first update.
  while (startedFrame < 0)
    rig.Frames(1);
  EXPECT_EQ(secondUpdates, 0);
  EXPECT_EQ(other->transform().position().x, 0);
  rig.Frames(1);
  EXPECT_EQ(secondUpdates, 1);
  // 0.5 s is 30 frames, so one linear step covers 1/30 of the way.
  EXPECT_NEAR(other->transform().position().x, 1.0f / 30, 1e-4f) << "a full frame's step";
  rig.Frames(30);
  EXPECT_EQ(other->transform().position().x, 1);
}

TEST(TweenCallbacks, CallbacksMayKillCompleteAndDestroyOthers) {
  TweenRig rig;
  SceneObject* b = rig.world.CreateObject("B");
  SceneObject* c = rig.world.CreateObject("C");
  SceneObject* d = rig.world.CreateObject("D");
  Calls bCalls, cCalls, dCalls;
  Tween tb = bCalls.Watch(rig.tweens.Move(b->transform(), {1, 0, 0}, 1));
  Tween tc = cCalls.Watch(rig.tweens.Move(c->transform(), {1, 0, 0}, 1));
  Tween td = dCalls.Watch(rig.tweens.Move(d->transform(), {1, 0, 0}, 1));
  // Completes at frame 15, while the other three are still running, and ends each of them in a
  // different way from inside the system's own update.
  rig.tweens.Move(rig.transform(), {1, 0, 0}, 0.25f).OnComplete([&] {
    tb.Kill();
    tc.Complete();
    rig.world.DestroyNow(d);
  });
  rig.Frames(90);
  EXPECT_EQ(bCalls.completed, 0);
  EXPECT_EQ(bCalls.killed, 1);
  EXPECT_EQ(cCalls.completed, 1);
  EXPECT_EQ(cCalls.killed, 1);
  EXPECT_EQ(c->transform().position().x, 1);
  // Its object was destroyed, so unlike the killed and the completed tween it gets no callbacks.
  EXPECT_EQ(dCalls.completed + dCalls.killed, 0);
  EXPECT_FALSE(td.IsActive());
  EXPECT_EQ(rig.tweens.activeCount(), 0u);
}

TEST(TweenCallbacks, KillsFromCallbacksOfAKillLeaveNewTweensAlone) {
  TweenRig rig;
  int called = 0;
  Tween replacement;
  rig.tweens
      .DelayedCall(1,
                   [&] {
                     ++called;
                     replacement = rig.tweens.DelayedCall(1, [&] { ++called; }).SetId("wave");
                   })
      .SetId("wave");
  rig.tweens.DelayedCall(2, [&] { ++called; }).SetId("wave");
  // Completing the first call runs its callback, which adds a new tween with the same id in the
  // middle of the kill. Taking that one in as well would return 3 and raise the counter to 3.
  EXPECT_EQ(rig.tweens.Kill("wave", true), 2);
  EXPECT_EQ(called, 2);
  EXPECT_TRUE(replacement.IsActive()) << "created while the kill ran: not part of it";
  // The replacement lasts 1 s and fires by itself within these frames.
  rig.Frames(61);
  EXPECT_EQ(called, 3);
}

TEST(TweenPool, HandlesOfEndedTweensStayInertWhenTheirSlotIsReused) {
  TweenRig rig;
  rig.tweens.Reserve(1);
  Tween old = rig.tweens.Move(rig.transform(), {1, 0, 0}, 1);
  old.Kill();
  rig.Frames(1);  // the slot is freed at the end of the tween phase
  Calls calls;
  Tween fresh = calls.Watch(rig.tweens.Move(rig.transform(), {2, 0, 0}, 1));
  EXPECT_FALSE(old.IsActive());
  EXPECT_NE(old, fresh);
  // These calls on the ended handle must do nothing. If they reached the new tween, the kill would
  // end it at once, or the 5 s delay would keep it from completing in the 61 frames below.
  old.Kill(true);
  old.SetDelay(5).OnComplete([] { FAIL() << "an inert handle changed a live tween"; });
  rig.Frames(61);
  EXPECT_EQ(calls.completed, 1);
  EXPECT_EQ(rig.transform().position().x, 2);
}

TEST(TweenPool, GrowsPastItsCapacityWithoutLosingRunningTweens) {
  TweenRig rig;
  const size_t start = rig.tweens.capacity();
  // Sized in full before the tweens are made, because each one holds a reference to its own
  // element and a vector that grew would move them.
  std::vector<float> values(start * 3, 0);
  // Three times the starting capacity, so the pool has to grow while it already holds tweens.
  for (float& v : values)
    rig.tweens.To([&v] { return v; }, [&v](float x) { v = x; }, 1, 0.5f);
  EXPECT_GE(rig.tweens.capacity(), values.size());
  rig.Frames(31);
  // A tween lost or mixed up during growth would leave its element short of 1.
  for (float v : values)
    ASSERT_EQ(v, 1);
  EXPECT_EQ(rig.tweens.activeCount(), 0u);
}

}  // namespace
}  // namespace cs
