// Sequences: layout of appended, joined and inserted tweens, gaps and callbacks; loops; ending.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tween_rig.h"

namespace cs {
namespace {

using test::Calls;
using test::TweenRig;

// Builds sequences out of moves, scales, gaps and callbacks, steps the world at 60 frames a second
// and compares the order of events, the object's position and the callback counts with a timeline
// worked out by hand. Tweens are handed to a sequence before they have played, and from then on
// the sequence drives them and ends them. The later tests cover loops, nesting, early ends, a
// target destroyed on the way and content that a sequence refuses with a logged error.
struct Event {
  std::string what;
  int frame;
};

TEST(Sequence, AppendJoinInsertIntervalAndCallbacksPlayAtTheirTimes) {
  TweenRig rig;
  std::vector<Event> events;
  // Makes a callback that records its name with the current frame. The name is kept as a pointer,
  // which is fine for the string literals passed here because they outlive the sequence.
  auto note = [&](const char* what) {
    return [&events, &rig, what] {
      events.push_back({what, static_cast<int>(rig.world.time().frameCount()) + 1});
    };
  };
  float value = 0;
  Transform& t = rig.transform();
  Sequence seq = rig.tweens.CreateSequence();
  seq.Append(rig.tweens.Move(t, {1, 0, 0}, 1).SetEase(Ease::kLinear).OnComplete(note("A")))
      .Join(rig.tweens.Scale(t, 2, 0.5f).OnComplete(note("B")))
      .AppendInterval(0.5f)
      .AppendCallback(note("gap over"))
      .Append(rig.tweens.Move(t, {3, 0, 0}, 1).SetEase(Ease::kLinear).OnComplete(note("C")))
      .Insert(0.25f, rig.tweens.To([&] { return value; }, [&](float v) { value = v; }, 1, 0.5f)
                         .OnComplete(note("D")))
      .InsertCallback(0.75f, note("at 0.75"))
      .OnComplete(note("sequence"));
  // A runs from 0 to 1 s with B joined at its start, the gap ends at 1.5 s and C runs until 2.5 s.
  // D, inserted from 0.25 to 0.75 s, lies inside that span and does not lengthen it.
  EXPECT_FLOAT_EQ(seq.duration(), 2.5f);
  // 14 frames are 0.233 s, just short of the 0.25 s at which D starts.
  rig.Frames(14);
  EXPECT_EQ(value, 0) << "D waits for its insert time";
  rig.Frames(61);  // 1.25 s: in the gap
  EXPECT_EQ(t.position().x, 1);
  rig.Frames(45);  // 2 s: C half way, starting from where A left the object
  EXPECT_NEAR(t.position().x, 2, 1e-3f);
  rig.Frames(40);
  // Frames are the timeline's seconds times 60. Names are compared by index, so the order at equal
  // times counts too: D before the callback at 0.75 s, and C before the end of the sequence.
  const std::vector<std::pair<std::string, int>> expected = {
      {"B", 30},        {"D", 45},  {"at 0.75", 45},  {"A", 60},
      {"gap over", 90}, {"C", 150}, {"sequence", 150}};
  ASSERT_EQ(events.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(events[i].what, expected[i].first);
    EXPECT_NEAR(events[i].frame, expected[i].second, 1) << expected[i].first;
  }
  EXPECT_EQ(t.position().x, 3);
  EXPECT_EQ(t.localScale(), Vec3(2));
  EXPECT_EQ(rig.tweens.activeCount(), 0u);
}

TEST(Sequence, FinishedChildrenLeaveTheValueToLaterOnes) {
  // Inserted out of time order: the later move is visited first in every update.
  TweenRig rig;
  Sequence seq = rig.tweens.CreateSequence();
  seq.Insert(1, rig.tweens.Move(rig.transform(), {3, 0, 0}, 1).SetEase(Ease::kLinear))
      .Insert(0, rig.tweens.Move(rig.transform(), {1, 0, 0}, 1).SetEase(Ease::kLinear));
  // 1.5 s is half way through the move from 1 to 3. If the finished move kept writing its end
  // value after the later one, x would be stuck at 1.
  rig.Frames(90);
  EXPECT_NEAR(rig.transform().position().x, 2, 1e-3f);
  rig.Frames(40);
  EXPECT_EQ(rig.transform().position().x, 3);
}

TEST(Sequence, RestartAndYoyoLoopsReplayTheTimeline) {
  struct Case {
    LoopType type;
    float at2_5s, atEnd;
    int childCompletions;
  };
  // One pass takes 2 s and moves x from 0 to 2. Half a second into the second pass a restart has
  // reached 0.5, while a yoyo is on its way back at 1.5 and ends at 0. Children complete in
  // forward passes, so twice with restart and once with yoyo.
  for (const Case& c : {Case{LoopType::kRestart, 0.5f, 2, 2}, Case{LoopType::kYoyo, 1.5f, 0, 1}}) {
    SCOPED_TRACE(c.type == LoopType::kYoyo ? "yoyo" : "restart");
    TweenRig rig;
    Calls first, second, whole;
    int callbacks = 0;
    Sequence seq = rig.tweens.CreateSequence();
    seq.Append(first.Watch(rig.tweens.Move(rig.transform(), {1, 0, 0}, 1).SetEase(Ease::kLinear)))
        .Append(second.Watch(rig.tweens.Move(rig.transform(), {2, 0, 0}, 1).SetEase(Ease::kLinear)))
        .InsertCallback(0.5f, [&] { ++callbacks; })
        .SetLoops(2, c.type);
    whole.Watch(seq);
    rig.Frames(150);
    EXPECT_NEAR(rig.transform().position().x, c.at2_5s, 1e-3f);
    // 250 frames in total, past the 240 that two passes take.
    rig.Frames(100);
    EXPECT_NEAR(rig.transform().position().x, c.atEnd, 1e-5f);
    EXPECT_EQ(callbacks, 2) << "passed once per loop, in either direction";
    EXPECT_EQ(first.completed, c.childCompletions);
    EXPECT_EQ(second.completed, c.childCompletions);
    EXPECT_EQ(first.killed + second.killed, 0) << "children end with their sequence, silently";
    EXPECT_EQ(whole.completed, 1);
    EXPECT_EQ(whole.killed, 1);
    EXPECT_EQ(rig.tweens.activeCount(), 0u);
  }
}

TEST(Sequence, NestedSequencesPlayInsideTheirParent) {
  TweenRig rig;
  Calls inner;
  Sequence in = rig.tweens.CreateSequence();
  in.Append(rig.tweens.MoveLocal(rig.transform(), {1, 0, 0}, 0.5f))
      .Append(rig.tweens.MoveLocal(rig.transform(), {1, 1, 0}, 0.5f));
  inner.Watch(in);
  Sequence out = rig.tweens.CreateSequence();
  out.Append(in).Append(rig.tweens.MoveLocal(rig.transform(), {5, 1, 0}, 1)).SetLoops(2);
  rig.Frames(150);  // 2.5 s: the second loop, inside the inner sequence again
  // The first loop left x at 5, so a value of at most 1 shows that the second loop went back to
  // the inner sequence's moves.
  EXPECT_LT(rig.transform().localPosition().x, 1.0f + 1e-5f);
  EXPECT_GT(rig.transform().localPosition().y, 0.0f);
  rig.Frames(100);
  EXPECT_EQ(rig.transform().localPosition(), Vec3(5, 1, 0));
  // The inner sequence completes once for each loop of its parent.
  EXPECT_EQ(inner.completed, 2);
  EXPECT_EQ(rig.tweens.activeCount(), 0u);
}

TEST(Sequence, KillEndsChildrenSilentlyAndCompleteJumpsToTheEnd) {
  for (bool complete : {false, true}) {
    SCOPED_TRACE(complete ? "complete" : "kill");
    TweenRig rig;
    Calls child, whole;
    int callbacks = 0;
    Tween move = child.Watch(rig.tweens.Move(rig.transform(), {1, 0, 0}, 1));
    Sequence seq = rig.tweens.CreateSequence();
    seq.Append(move)
        .AppendCallback([&] { ++callbacks; })
        .Append(rig.tweens.Scale(rig.transform(), 3, 1))
        .SetId("cutscene");
    whole.Watch(seq);
    rig.Frames(20);
    // The count is 1 because the id belongs to the sequence; the children that end with it are not
    // counted.
    EXPECT_EQ(rig.tweens.Kill("cutscene", complete), 1);
    EXPECT_FALSE(move.IsActive());
    EXPECT_EQ(rig.tweens.activeCount(), 0u);
    // Frame 20 is well before the callback's time of 1 s, so completing has to run what the jump
    // passes over.
    EXPECT_EQ(callbacks, complete ? 1 : 0);
    EXPECT_EQ(child.completed, complete ? 1 : 0);
    EXPECT_EQ(child.killed, 0);
    EXPECT_EQ(whole.completed, complete ? 1 : 0);
    EXPECT_EQ(whole.killed, 1);
    EXPECT_EQ(rig.transform().localScale() == Vec3(3), complete);
    // Runs past the 2 s the sequence would have lasted, to show that nothing is left to fire.
    rig.Frames(150);
    EXPECT_EQ(callbacks, complete ? 1 : 0);
  }
}

TEST(Sequence, ChildWhoseTargetDiesIsDroppedAndTheRestPlays) {
  TweenRig rig;
  SceneObject* doomed = rig.world.CreateObject("Doomed");
  Calls doomedCalls, whole;
  Sequence seq = rig.tweens.CreateSequence();
  seq.Append(rig.tweens.Move(rig.transform(), {1, 0, 0}, 1))
      .Join(doomedCalls.Watch(rig.tweens.Move(doomed->transform(), {1, 0, 0}, 1)))
      .Append(rig.tweens.Move(rig.transform(), {2, 0, 0}, 1));
  whole.Watch(seq);
  rig.Frames(30);
  // Half way through the first second, while the doomed object's move is still running beside the
  // other one.
  rig.world.DestroyNow(doomed);
  rig.Frames(100);
  EXPECT_EQ(doomedCalls.completed + doomedCalls.killed, 0);
  // Losing a child does not end the sequence: its remaining 2 s timeline fits in the 130 frames.
  EXPECT_EQ(whole.completed, 1);
  EXPECT_EQ(rig.transform().position().x, 2);
}

TEST(Sequence, ACallbackThatKillsItsSequenceStopsItThere) {
  TweenRig rig;
  Calls whole;
  Sequence seq = rig.tweens.CreateSequence();
  seq.Append(rig.tweens.Move(rig.transform(), {1, 0, 0}, 0.5f))
      .AppendCallback([&] { seq.Kill(); })
      .Append(rig.tweens.Move(rig.transform(), {5, 0, 0}, 0.5f));
  whole.Watch(seq);
  rig.Frames(90);
  // The callback runs at 0.5 s, between the two moves. Had the sequence gone on, the second move
  // would have brought x to 5 by frame 60.
  EXPECT_EQ(rig.transform().position().x, 1);
  EXPECT_EQ(whole.completed, 0);
  EXPECT_EQ(whole.killed, 1);
  EXPECT_EQ(rig.tweens.activeCount(), 0u);
}

TEST(Sequence, RefusesContentItCannotPlay) {
  // One kind of refused content: `add` tries to put it into a sequence, and `message` is a part of
  // the error that must be logged.
  struct Case {
    const char* name;
    std::function<void(TweenRig&, Sequence&)> add;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a killed tween",
       [](TweenRig& r, Sequence& s) {
         Tween t = r.tweens.Scale(r.transform(), 2, 1);
         t.Kill();
         s.Append(t);
       },
       "not active"},
      {"a tween that already plays",
       [](TweenRig& r, Sequence&) {
         Tween t = r.tweens.Scale(r.transform(), 2, 1);
         r.Frames(1);
         // Needs a new sequence, because the frame that started the tween also started the one
         // passed in, and that would be refused for a different reason.
         r.tweens.CreateSequence().Append(t);
       },
       "the tween already plays"},
      {"a tween of another sequence",
       [](TweenRig& r, Sequence& s) {
         Tween t = r.tweens.Scale(r.transform(), 2, 1);
         // The handle is a temporary, but the sequence behind it stays in the system and keeps the
         // tween.
         r.tweens.CreateSequence().Append(t);
         s.Join(t);
       },
       "already belongs to a sequence"},
      {"itself", [](TweenRig&, Sequence& s) { s.Append(s); }, "cannot contain itself"},
      {"anything once it plays",
       [](TweenRig& r, Sequence& s) {
         r.Frames(1);
         s.Append(r.tweens.Scale(r.transform(), 2, 1));
       },
       "the sequence already plays"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TweenRig rig;
    LogCapture log;
    Sequence seq = rig.tweens.CreateSequence();
    // Gives the sequence a known length: a 1 s tween wrongly appended to it would make it 2.
    seq.AppendInterval(1);
    c.add(rig, seq);
    EXPECT_TRUE(log.Contains(LogLevel::kError, c.message));
    EXPECT_FLOAT_EQ(seq.duration(), 1) << "nothing was added";
  }
}

}  // namespace
}  // namespace cs
