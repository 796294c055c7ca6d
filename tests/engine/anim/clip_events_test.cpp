// Clip events: exactly once per pass of their time, however frames cut the time, and delivered
// to the nearest object (the animated one or a parent) that has the method.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "engine/core/log.h"

namespace cs::test {
namespace {

// One state playing `clip`, nothing else.
std::string OneState(const std::string& clip) {
  // The name is pasted into the JSON without escaping, so it must not contain quotes or
  // backslashes. There is no defaultState; the single state starts by itself.
  return R"({"version": 1, "states": [{"name": "play", "clip": ")" + clip + R"("}]})";
}

// Without "loop" the clip passes 0.4 s once, so one call is expected however long the test plays
// on.
const char* kThrow = R"({"version": 1, "duration": 1.0,
  "tracks": [{"bone": "Hips/Arm", "rotation": [[0, 0, 0, 0], [1, -90, 0, 0]]}],
  "events": [{"time": 0.4, "name": "Shoot"}]})";

// Both values are in seconds. An `at` of 0 or of the full duration puts the event on the seam
// between two passes, which the table below uses on purpose.
std::string LoopWithEventAt(float duration, float at) {
  return R"({"version": 1, "loop": true, "duration": )" + std::to_string(duration) +
         R"(, "tracks": [{"bone": "Hips", "position": [[0, 0, 1, 0]]}],
             "events": [{"time": )" +
         std::to_string(at) + R"(, "name": "Shoot"}]})";
}

// playSeconds is game time, so the time scale changes how many frames are needed but not the
// expected count. At scale 0.5 a frame of 1/60 s moves the game by 1/120 s, and 2.0 s take 240
// frames.
struct Case {
  const char* name;
  std::string clip;
  float timeScale;
  float frameSeconds;  // real time per frame
  double playSeconds;  // game time played
  size_t expected;
};

// Expected counts come from the event times. A 0.5 s loop with its event at 0.25 fires at 0.25,
// 0.75, 1.25 and 1.75. Over 1.9 s an event at 0 fires at 0, 0.5, 1.0 and 1.5, and one at the end
// at 0.5, 1.0 and 1.5. Those two rows stop at 1.9 because 2.0 is itself a seam, where rounding
// would decide the count.
TEST(ClipEvents, FireExactlyOncePerPassForAnyFrameCutAndTimeScale) {
  const std::vector<Case> cases = {
      {"a one-shot clip at 60 fps", kThrow, 1.0f, 1.0f / 60, 2.0, 1},
      {"a one-shot clip at time scale 0.5", kThrow, 0.5f, 1.0f / 60, 2.0, 1},
      {"a one-shot clip at time scale 0.2", kThrow, 0.2f, 1.0f / 60, 2.0, 1},
      {"a one-shot clip in stalled frames that step over the event", kThrow, 1.0f, 1.0f / 3, 2.0,
       1},
      {"a one-shot clip whose frames end exactly on the event", kThrow, 1.0f, 0.1f, 2.0, 1},
      {"a loop of 0.5 s, four passes", LoopWithEventAt(0.5f, 0.25f), 1.0f, 1.0f / 60, 2.0, 4},
      {"a loop at time scale 0.5", LoopWithEventAt(0.5f, 0.25f), 0.5f, 1.0f / 60, 2.0, 4},
      {"a loop at time scale 0.2", LoopWithEventAt(0.5f, 0.25f), 0.2f, 1.0f / 60, 2.0, 4},
      {"a loop shorter than a frame fires for every loop it crosses", LoopWithEventAt(0.1f, 0.05f),
       1.0f, 1.0f / 3, 2.0, 20},
      {"an event at 0 fires as each pass starts", LoopWithEventAt(0.5f, 0.0f), 1.0f, 1.0f / 60, 1.9,
       4},
      {"an event at the end fires as each pass ends", LoopWithEventAt(0.5f, 0.5f), 1.0f, 1.0f / 60,
       1.9, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnimWorld w;
    AnimWorld::Clip("clip", c.clip);
    AnimWorld::Controller("one", OneState("clip"));
    w.MakeFigure("one");
    auto* probe = w.root->AddComponent<EventProbe>();
    // Set before the first frame is played, so the whole run uses one scale.
    w.world.time().SetTimeScale(c.timeScale);
    w.Play(c.playSeconds, c.frameSeconds);
    EXPECT_EQ(probe->calls.size(), c.expected);
  }
}

TEST(ClipEvents, FireInTheFrameThatReachesTheirTime) {
  AnimWorld w;
  AnimWorld::Clip("clip", kThrow);
  AnimWorld::Controller("one", OneState("clip"));
  w.MakeFigure("one");
  auto* probe = w.root->AddComponent<EventProbe>();
  w.world.time().SetTimeScale(0.5f);
  w.Play(1.0);
  ASSERT_EQ(probe->calls.size(), 1u);
  // At scale 0.5 a frame covers 0.5 / 60, about 0.0083 s of game time, so the call must fall
  // between 0.4 and roughly 0.4083. The 1e-5 absorbs rounding in the summed frame times.
  EXPECT_GE(probe->calls[0], 0.4 - 1e-5);
  EXPECT_LT(probe->calls[0], 0.4 + 0.5 / 60 + 1e-5) << "game time, not real time";
}

// The chain is Player, Body, figure, and the figure itself has no handler. Body is the first
// parent with a matching method, so both of its matching probes are called and Player's is not.
TEST(ClipEvents, GoToTheNearestObjectUpTheParentsThatHasTheMethod) {
  AnimWorld w;
  AnimWorld::Clip("clip", kThrow);
  AnimWorld::Controller("one", OneState("clip"));
  SceneObject* player = w.world.CreateObject("Player");
  SceneObject* body = w.world.CreateObject("Body", player);
  auto* far = player->AddComponent<EventProbe>();
  auto* nearA = body->AddComponent<EventProbe>();
  auto* nearB = body->AddComponent<EventProbe>();
  auto* other = body->AddComponent<EventProbe>();
  // This probe sits on the right object but answers to another method name, so "Shoot" must pass
  // it by.
  other->method = "Jump";
  w.MakeFigure("one");
  w.root->SetParent(body, false);
  LogCapture log;
  w.Play(1.0);
  EXPECT_EQ(nearA->calls.size(), 1u) << "every component of the nearest object that has it";
  EXPECT_EQ(nearB->calls.size(), 1u);
  EXPECT_TRUE(far->calls.empty()) << "the walk stops at the first object that handles it";
  EXPECT_TRUE(other->calls.empty());
  EXPECT_TRUE(log.lines().empty());
}

// Each 0.25 s loop fires four times in the first second, on two figures, and yet clip "a" may
// produce one line. The trigger then moves only the first figure to "b", whose event has the same
// name but belongs to another clip and so earns a second line.
TEST(ClipEvents, AnEventNobodyHandlesWarnsOncePerClipAndName) {
  AnimWorld w;
  AnimWorld::Clip("a", LoopWithEventAt(0.25f, 0.1f));
  AnimWorld::Clip("b", LoopWithEventAt(0.25f, 0.1f));
  AnimWorld::Controller("two", R"({"version": 1,
    "parameters": [{"name": "next", "type": "trigger"}],
    "states": [{"name": "a", "clip": "a"}, {"name": "b", "clip": "b"}],
    "transitions": [{"from": "a", "to": "b", "when": ["next"], "fade": 0}]})");
  Animator& a = *w.MakeFigure("two");
  // A second animated figure playing the same clip adds no warning either.
  SceneObject* second = w.world.CreateObject("Second");
  second->AddComponent<Animator>()->controller.name = "two";
  LogCapture log;
  w.Play(1.0);
  a.SetTrigger("next");
  w.Play(1.0);
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines.size());
  EXPECT_TRUE(log.Contains(LogLevel::kWarn, "clip 'a' event 'Shoot'"));
  EXPECT_TRUE(log.Contains(LogLevel::kWarn, "clip 'b' event 'Shoot'"));
  EXPECT_TRUE(log.Contains(LogLevel::kWarn, "[Figure]"));
}

TEST(ClipEvents, AHandlerMayDestroyOrDeactivateTheAnimatedObject) {
  {
    SCOPED_TRACE("destroyed now from the event");
    AnimWorld w;
    AnimWorld::Clip("clip", LoopWithEventAt(0.1f, 0.05f));
    AnimWorld::Controller("one", OneState("clip"));
    w.MakeFigure("one");
    auto* probe = w.root->AddComponent<EventProbe>();
    // Destroying the object here also destroys this probe and the Animator that is still
    // delivering events. A frame of 1/3 s over a 0.1 s loop has events due at 0.05, 0.15 and 0.25,
    // so more are waiting when the first call returns. The test checks the root count afterwards
    // because the probe can no longer be read.
    probe->onCall = [](EventProbe& p) { p.world().DestroyNow(&p.object()); };
    w.Play(0.5, 1.0f / 3);  // one frame crosses several loops: the rest must not run
    EXPECT_EQ(w.world.rootCount(), 0u);
  }
  {
    SCOPED_TRACE("deactivated from the event, reactivated later");
    AnimWorld w;
    AnimWorld::Clip("clip", kThrow);
    AnimWorld::Controller("one", OneState("clip"));
    w.MakeFigure("one");
    auto* probe = w.root->AddComponent<EventProbe>();
    // The object goes inactive at 0.4 s, in the middle of the clip, and the rest of the second
    // passes without it.
    probe->onCall = [](EventProbe& p) { p.object().SetActive(false); };
    w.Play(1.0);
    ASSERT_EQ(probe->calls.size(), 1u);
    // Cleared so that a second call would merely be counted. Had the clip started over on
    // reactivation, its event would come again 0.4 s into the next second and the count would be
    // 2.
    probe->onCall = nullptr;
    w.root->SetActive(true);
    w.Play(1.0);
    EXPECT_EQ(probe->calls.size(), 1u) << "the pass that fired it is not replayed";
  }
}

}  // namespace
}  // namespace cs::test
