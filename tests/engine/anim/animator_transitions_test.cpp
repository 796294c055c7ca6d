// The state machine: which state parameter changes lead to, frame by frame.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "engine/core/log.h"

namespace cs::test {
namespace {

// Keys read [time, x, y, z]. The pose stays at zero because these tests look only at state names
// and time. The clip lasts 1 s, so normalizedTime in a state that plays it equals the game seconds
// spent there.
const char* kLoopClip = R"({"version": 1, "duration": 1, "loop": true,
  "tracks": [{"bone": "Hips", "rotation": [[0, 0, 0, 0], [1, 0, 0, 0]]}]})";
// This clip does not loop and ends at 0.5 s, so an exitTime of 1 on a state that plays it is
// reached after half a second: 0.3 s is still inside the state, 0.6 s is past it.
const char* kShortClip = R"({"version": 1, "duration": 0.5,
  "tracks": [{"bone": "Hips/Arm", "rotation": [[0, 0, 0, 0], [0.5, 0, 0, 90]]}]})";

// All conditions in one "when" list must hold together. "throw set" reacts to the act of setting
// the bool, while "run" and "!run" test its value. "die" has no way out: nothing leaves it by
// name, and ignoreAnyState shuts out the "any" entries. The cases below depend on these names and
// thresholds, so a change here can alter several of them.
const char* kController = R"({
  "version": 1,
  "parameters": [
    {"name": "idle", "type": "bool", "default": true},
    {"name": "run", "type": "bool"},
    {"name": "throw", "type": "bool"},
    {"name": "attack", "type": "trigger"},
    {"name": "die", "type": "trigger"},
    {"name": "hits", "type": "int"},
    {"name": "speed", "type": "float"}
  ],
  "states": [
    {"name": "idle", "clip": "loop"},
    {"name": "run", "clip": "loop"},
    {"name": "attack", "clip": "short"},
    {"name": "throw", "clip": "short"},
    {"name": "hurt", "clip": "loop"},
    {"name": "fast", "clip": "loop"},
    {"name": "die", "clip": "short", "ignoreAnyState": true}
  ],
  "defaultState": "idle",
  "transitions": [
    {"from": "any", "to": "die", "when": ["die"], "fade": 0},
    {"from": "any", "to": "hurt", "when": ["hits > 2"], "fade": 0},
    {"from": "idle", "to": "run", "when": ["run"]},
    {"from": "run", "to": "idle", "when": ["!run"]},
    {"from": "idle", "to": "attack", "when": ["attack"]},
    {"from": "attack", "to": "idle", "exitTime": 1},
    {"from": "idle", "to": "throw", "when": ["throw set"]},
    {"from": "throw", "to": "idle", "exitTime": 1},
    {"from": "hurt", "to": "idle", "when": ["hits == 0"]},
    {"from": "idle", "to": "fast", "when": ["speed > 0.5", "hits != 1"]},
    {"from": "fast", "to": "idle", "when": ["speed < 0.5"]}
  ]
})";

struct Step {
  std::function<void(Animator&)> act;
  double seconds;  // game time played after `act`; 0 plays one frame
  const char* state;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
};

void None(Animator&) {}

// Each case is a script run on a new figure: change parameters, play time, compare the state name.
// Steps build on each other, so parameters set in one step still hold in the next.
TEST(AnimatorTransitions, ParameterChangesLeadToTheExpectedStates) {
  const std::vector<Case> cases = {
      {"a bool goes to run and back",
       {{[](Animator& a) { a.SetBool("run", true); }, 0, "run"},
        {None, 0.5, "run"},
        {[](Animator& a) { a.SetBool("run", false); }, 0, "idle"}}},
      {"a trigger starts one transition, is consumed, and the exit time brings it back",
       {{[](Animator& a) { a.SetTrigger("attack"); }, 0, "attack"},
        {[](Animator& a) { EXPECT_FALSE(a.GetBool("attack")) << "consumed"; }, 0.3, "attack"},
        {None, 0.3, "idle"},
        {None, 1.0, "idle"}}},
      {"a trigger nobody can use yet waits until a transition can",
       {{[](Animator& a) { a.SetBool("run", true); }, 0, "run"},
        {[](Animator& a) { a.SetTrigger("attack"); }, 0.2, "run"},
        {[](Animator& a) { a.SetBool("run", false); }, 0, "idle"},
        {None, 0, "attack"}}},
      {"SetBool(false) and ResetTrigger clear a pending trigger",
       {{[](Animator& a) { a.SetBool("run", true); }, 0, "run"},
        {[](Animator& a) {
           // The state "run" has no transition on "attack", so the trigger would stay pending here
           // if it were not cleared. A leftover would show in the next step: idle in one frame,
           // attack soon after, and still attack at 0.3 s because the clip lasts 0.5 s.
           a.SetTrigger("attack");
           a.SetBool("attack", false);
         },
         0, "run"},
        {[](Animator& a) { a.SetBool("run", false); }, 0.3, "idle"},
        {[](Animator& a) { a.SetBool("run", true); }, 0, "run"},
        {[](Animator& a) {
           // Same check for ResetTrigger, with "run" dropped in the same frame. The 0.3 s leave
           // time for the extra frame a leftover trigger would need, yet end before an attack
           // could finish and hide it.
           a.SetTrigger("attack");
           a.ResetTrigger("attack");
           a.SetBool("run", false);
         },
         0.3, "idle"}}},
      {"an any-state transition leaves every state, and a final state ignores later ones",
       {{[](Animator& a) { a.SetBool("run", true); }, 0, "run"},
        {[](Animator& a) { a.SetTrigger("die"); }, 0, "die"},
        {[](Animator& a) {
           // 5 > 2 meets the any-state condition for "hurt", but "die" ignores it. The second
           // played is twice the length of the death clip, so the state also holds after its clip
           // has ended.
           a.SetInteger("hits", 5);
           a.SetBool("run", false);
         },
         1.0, "die"}}},
      {"any-state transitions are tried before the current state's",
       {{[](Animator& a) {
           // In this frame both idle to run and any to die are possible. Ending in "die" proves
           // the order in which they are tried.
           a.SetBool("run", true);
           a.SetTrigger("die");
         },
         0, "die"}}},
      {"int conditions: greater opens, equals closes, not-equal guards",
       {{[](Animator& a) { a.SetInteger("hits", 2); }, 0, "idle"},
        {[](Animator& a) { a.SetInteger("hits", 3); }, 0, "hurt"},
        {[](Animator& a) { a.SetInteger("hits", 1); }, 0.2, "hurt"},
        {[](Animator& a) { a.SetInteger("hits", 0); }, 0, "idle"},
        {[](Animator& a) {
           // The speed condition holds (0.9 > 0.5) but "hits != 1" fails, so the figure stays
           // idle. The next step changes only hits, to 2, which passes the guard and is still not
           // above 2, so "hurt" does not take over.
           a.SetInteger("hits", 1);
           a.SetFloat("speed", 0.9f);
         },
         0.2, "idle"},
        {[](Animator& a) { a.SetInteger("hits", 2); }, 0, "fast"}}},
      {"float conditions: greater and less",
       {{[](Animator& a) { a.SetFloat("speed", 0.5f); }, 0.1, "idle"},
        {[](Animator& a) { a.SetFloat("speed", 0.75f); }, 0, "fast"},
        {[](Animator& a) { a.SetFloat("speed", 0.25f); }, 0, "idle"}}},
      {"a 'set' bool starts the state once per SetBool(true), even while it stays true",
       {{[](Animator& a) { a.SetBool("throw", true); }, 0, "throw"},
        {None, 0.6, "idle"},
        {None, 1.0, "idle"},
        {[](Animator& a) {
           // By now the throw has ended through its exit time and idle has lasted over a second
           // with the bool true. Only a new SetBool(true) may start another throw; no false is
           // needed in between.
           EXPECT_TRUE(a.GetBool("throw")) << "the bool itself stays true";
           a.SetBool("throw", true);
         },
         0, "throw"},
        {[](Animator& a) { a.SetBool("throw", true); }, 0.6, "throw"},  // queued: once more
        {None, 0.8, "idle"},
        {None, 1.0, "idle"}}},
  };
  // A new world for each case keeps parameters and pending triggers from leaking into the next
  // one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnimWorld w;
    AnimWorld::Clip("loop", kLoopClip);
    AnimWorld::Clip("short", kShortClip);
    AnimWorld::Controller("test", kController);
    Animator& a = *w.MakeFigure("test");
    // One frame lets the figure enter its default state before the first step acts. Without that
    // start the steps mean nothing, hence ASSERT.
    w.Frames(1);
    ASSERT_EQ(a.currentStateName(), "idle");
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      const Step& s = c.steps[i];
      s.act(a);
      // With 0 seconds the change must take effect in the very next frame. Longer steps check that
      // the state holds, or that it has moved on by itself.
      if (s.seconds > 0)
        w.Play(s.seconds);
      else
        w.Frames(1);
      EXPECT_EQ(a.currentStateName(), s.state);
    }
  }
}

// hits stays at 3, so the condition for "hurt" is true in every frame. If the transition could
// enter the state it is already in, the time would start over each frame and never get near 0.5.
TEST(AnimatorTransitions, AnAnyStateTransitionDoesNotRestartItsOwnTarget) {
  AnimWorld w;
  AnimWorld::Clip("loop", kLoopClip);
  AnimWorld::Clip("short", kShortClip);
  AnimWorld::Controller("test", kController);
  Animator& a = *w.MakeFigure("test");
  a.SetInteger("hits", 3);
  w.Frames(1);
  ASSERT_EQ(a.currentStateName(), "hurt");
  w.Play(0.5);
  EXPECT_EQ(a.currentStateName(), "hurt");
  EXPECT_NEAR(a.normalizedTime(), 0.5f, 0.03f) << "the condition still holds, the state runs on";
}

// exitTime is counted in passes, and normalizedTime keeps growing past 1 instead of wrapping.
// After 2.4 s it reads 2.4, just short of 2.5; 0.2 s more makes 2.6 and the transition starts. A
// time wrapped to 0..1 could never reach 2.5.
TEST(AnimatorTransitions, ExitTimeCountsLoopsOfALoopingState) {
  AnimWorld w;
  AnimWorld::Clip("loop", kLoopClip);
  AnimWorld::Controller("loops", R"({"version": 1,
    "states": [{"name": "a", "clip": "loop"}, {"name": "b", "clip": "loop"}],
    "transitions": [{"from": "a", "to": "b", "exitTime": 2.5}]})");
  Animator& a = *w.MakeFigure("loops");
  w.Play(2.4);
  EXPECT_EQ(a.currentStateName(), "a");
  EXPECT_NEAR(a.normalizedTime(), 2.4f, 0.03f);
  w.Play(0.2);
  EXPECT_EQ(a.currentStateName(), "b");
}

TEST(AnimatorTransitions, PlayJumpsToAStateAndUnknownStatesWarnOnce) {
  AnimWorld w;
  AnimWorld::Clip("loop", kLoopClip);
  AnimWorld::Clip("short", kShortClip);
  AnimWorld::Controller("test", kController);
  Animator& a = *w.MakeFigure("test");
  w.Frames(2);
  a.Play("hurt");
  // No frame is played between Play and this check, so the jump has to be immediate and not wait
  // for the next update.
  EXPECT_EQ(a.currentStateName(), "hurt");
  EXPECT_FALSE(a.isInTransition()) << "Play does not fade";
  // Capture starts after the valid jump, so the count covers just the two calls with the unknown
  // name. Both leave the current state alone, and the second adds no line.
  LogCapture log;
  a.Play("nowhere");
  a.Play("nowhere");
  EXPECT_EQ(a.currentStateName(), "hurt");
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::kWarn, "no state 'nowhere'"));
}

}  // namespace
}  // namespace cs::test
