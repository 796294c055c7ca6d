// The frame loop driven one step at a time, as a browser's animation frames drive it: it ends
// once, stays ended, and finishes once, however the run ends.
#include "app/frame_loop.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "tests/app/program_fixture.h"

namespace cs::app {
namespace {

using FrameLoopTest = ProgramFixture;

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

TEST_F(FrameLoopTest, EndsOnceAndFinishesOnce) {
  struct Case {
    const char* name;
    std::optional<int64_t> frames;
    const char* script;  // "" for none
    int maxSteps;        // Finish is called after this many steps even if the run goes on
    int64_t framesRun;
  };
  const Case cases[] = {
      {"frame limit", 3, "", 100, 3},
      {"scripted quit", std::nullopt, "2 quit\n", 100, 2},
      // A host that stops calling (a page closed) finishes a run that would have gone on.
      {"finished mid-run", std::nullopt, "", 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string trace = Path(std::string(c.name) + ".jsonl").string();
    Options options;
    options.headless = true;
    options.frames = c.frames;
    options.dataDir = Path("data").string();
    options.tracePath = trace;
    if (*c.script) {
      options.inputPath = Path("script.txt").string();
      WriteFile(options.inputPath, c.script);
    }
    int hookCalls = 0;
    RunHooks hooks;
    hooks.beforeFrame = [&](int64_t) { ++hookCalls; };
    Started started = Start(options, nullptr, hooks);
    ASSERT_TRUE(started.loop) << "status " << started.status;
    FrameLoop& loop = *started.loop;

    int steps = 0;
    while (steps < c.maxSteps && loop.Step())
      ++steps;
    const int runHookCalls = hookCalls;
    EXPECT_EQ(loop.Finish(), kExitOk);
    EXPECT_EQ(loop.frame(), c.framesRun);
    // Ended: further steps run nothing, and a second Finish changes nothing.
    EXPECT_FALSE(loop.Step());
    EXPECT_FALSE(loop.Step());
    EXPECT_EQ(loop.frame(), c.framesRun);
    EXPECT_EQ(hookCalls, runHookCalls) << "no frame starts after the end";
    EXPECT_EQ(loop.Finish(), kExitOk);
    started.loop.reset();  // closes the outputs

    const std::string t = ReadFile(trace);
    EXPECT_EQ(Count(t, "\"ev\":\"quit\""), 1u) << t;
    EXPECT_EQ(Count(t, "Progress saved"), 1u) << "quit hooks run exactly once";
    EXPECT_TRUE(t.ends_with("{\"frame\":" + std::to_string(c.framesRun) + ",\"ev\":\"quit\"}\n"))
        << t.substr(t.size() > 200 ? t.size() - 200 : 0);
  }
}

// The screen stays on only while a level is played: not on the menu, not in the background, not
// once the level is lost, and not after the run.
TEST_F(FrameLoopTest, KeepsTheScreenAwakeOnlyWhileALevelIsPlayed) {
  Options options;
  options.headless = true;
  options.level = 0;
  options.frames = 600;
  options.dataDir = Path("data").string();
  options.tracePath = Path("trace.jsonl").string();
  options.inputPath = Path("script.txt").string();
  // A tap starts the level; nothing is thrown, so the enemies reach the player.
  WriteFile(options.inputPath, "100 down 0.5 0.45\n101 up\n200 background\n");
  Started started = Start(options, nullptr, {});
  ASSERT_TRUE(started.loop) << "status " << started.status;
  FrameLoop& loop = *started.loop;
  std::vector<bool> awake;
  while (loop.Step())
    awake.push_back(loop.screenKeptAwake());
  EXPECT_EQ(loop.Finish(), kExitOk);
  EXPECT_FALSE(loop.screenKeptAwake()) << "the end of the run lets the screen sleep";
  started.loop.reset();

  int64_t failedAt = -1;
  for (const nlohmann::json& line : ReadJsonLines(options.tracePath)) {
    if (line["ev"] == "state" && line["status"] == "FAIL") {
      failedAt = line["frame"].get<int64_t>();
      break;
    }
  }
  ASSERT_GT(failedAt, 201) << "the level must be lost after the trip to the background";
  ASSERT_LT(failedAt, static_cast<int64_t>(awake.size()));
  const struct {
    int64_t frame;
    bool awake;
  } expected[] = {
      {0, false},            // the menu
      {100, false},          // pressed, not yet released
      {101, true},           // the release starts the level
      {199, true},           //
      {200, false},          // in the background for a frame
      {201, true},           // back
      {failedAt - 1, true},  //
      {failedAt, false},     // lost
      {599, false},          // the lose screen
  };
  for (const auto& e : expected)
    EXPECT_EQ(awake[e.frame], e.awake) << "frame " << e.frame;
}

}  // namespace
}  // namespace cs::app
