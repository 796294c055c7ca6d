// Analytics end to end: the program reports one start (when the back end is available) and one
// end per run, in its trace and in the data folder's event file, the same bytes every run, and
// nothing else however the levels go.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/ui/button.h"
#include "game/flow/block_controller.h"
#include "game/ui/result_screens.h"
#include "tests/app/game_fixture.h"
#include "tests/app/program_fixture.h"

namespace cs::app {
namespace {

// The trace's analytics lines, as "frame event k=v".
std::vector<std::string> TraceEvents(const std::vector<nlohmann::json>& trace) {
  std::vector<std::string> events;
  for (const auto& line : trace) {
    if (line["ev"] != "analytics") continue;
    std::string e =
        std::to_string(line["frame"].get<int64_t>()) + " " + line["event"].get<std::string>();
    for (const auto& [k, v] : line["params"].items())
      e += " " + k + "=" + v.get<std::string>();
    events.push_back(e);
  }
  return events;
}

// The event file's lines, as "event k=v".
std::vector<std::string> FileEvents(const fs::path& path) {
  std::vector<std::string> events;
  for (const auto& line : ReadJsonLines(path)) {
    std::string e = line["event"].get<std::string>();
    for (const auto& [k, v] : line["params"].items())
      e += " " + k + "=" + v.get<std::string>();
    events.push_back(e);
  }
  return events;
}

std::vector<std::string> ErrorLines(const std::vector<nlohmann::json>& trace) {
  std::vector<std::string> errors;
  for (const auto& line : trace)
    if (line["ev"] == "log" && line["level"] == "error") errors.push_back(line["msg"]);
  return errors;
}

using AnalyticsProgramTest = ProgramFixture;

TEST_F(AnalyticsProgramTest, ARunReportsItsStartAndItsEndTheSameWayEveryTime) {
  struct Case {
    const char* answer;
    std::vector<std::string> trace;  // "frame event k=v"
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"ok", {"0 level_start Start=Start_Value", "300 level_end End=End_Value"}, {}},
      {"fail",
       {"300 level_end End=End_Value"},
       {"Could not resolve all Tellwick dependencies: UnavailableOther"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const std::string data = std::string("D-") + c.answer;
    const std::string args =
        "--headless --frames 300 --trace t.jsonl --data-dir " + data + " --analytics " + c.answer;
    ASSERT_EQ(Run(args).status, 0);
    const std::string first = ReadFile(Path("t.jsonl"));
    ASSERT_EQ(Run(args).status, 0);
    EXPECT_EQ(ReadFile(Path("t.jsonl")), first) << "byte-identical traces";

    const std::vector<nlohmann::json> trace = ReadJsonLines(Path("t.jsonl"));
    EXPECT_EQ(TraceEvents(trace), c.trace);
    EXPECT_EQ(ErrorLines(trace), c.errors);
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace[trace.size() - 2]["ev"], "analytics") << "the end is sent before the quit";

    // Both runs' events are in the file, the second run's after the first's.
    std::vector<std::string> once;
    for (const std::string& e : c.trace)
      once.push_back(e.substr(e.find(' ') + 1));
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(FileEvents(Path(data) / "analytics.jsonl"), twice);
  }
}

TEST_F(AnalyticsProgramTest, PlayingAndLosingALevelSendsNoEvents) {
  // Start the level, then stand still until the enemies reach the player.
  std::ofstream(Path("still.txt")) << "5 down 0.5 0.45\n6 up\n";
  ASSERT_EQ(Run("--headless --frames 500 --input still.txt --trace t.jsonl --data-dir D").status,
            0);
  const std::vector<nlohmann::json> trace = ReadJsonLines(Path("t.jsonl"));
  bool lost = false;
  for (const auto& line : trace)
    lost = lost || (line["ev"] == "state" && line["status"] == "FAIL" && line["loseShown"] == true);
  EXPECT_TRUE(lost) << "the run lost its level";
  EXPECT_EQ(TraceEvents(trace), (std::vector<std::string>{"0 level_start Start=Start_Value",
                                                          "500 level_end End=End_Value"}));
  EXPECT_EQ(FileEvents(Path("D") / "analytics.jsonl"),
            (std::vector<std::string>{"level_start Start=Start_Value", "level_end End=End_Value"}));
}

TEST_F(GameScenario, WinningAndLosingLevelsSendNoAnalyticsEvents) {
  PlayTestLevels({"quiet"});
  const fs::path events = fs::path(DataDir()) / "analytics.jsonl";
  const std::vector<std::string> started = {"level_start Start=Start_Value"};
  ASSERT_EQ(FileEvents(events), started) << "sent in the first frame";

  // Win: both stages cleared, the win screen shown.
  StartLevel();
  Level().arrBlock[0]->EnemyDie();
  ASSERT_GT(FramesUntil([&] { return Player().IsAllowShoot(); }), 0);
  Level().arrBlock[1]->EnemyDie();
  ASSERT_GT(FramesUntil([&] { return UIManager::Instance()->UIWin()->object().activeSelf(); }), 0);
  // On to the next level (the same one again) through the win screen's button, and lose it.
  const LevelController* won = &Level();
  UIManager::Instance()->UIWin()->btnNext->Click();
  ASSERT_GT(FramesUntil([&] { return Manager().CurrentLevel() && &Level() != won; }), 0);
  session_->Frames(180);  // the fade uncovers the new level
  StartLevel();
  Level().FailLevel();
  ASSERT_GT(FramesUntil([&] { return UIManager::Instance()->UILose()->object().activeSelf(); }), 0);
  // And replay it.
  UIManager::Instance()->UILose()->btnRetry->Click();
  session_->Frames(180);
  EXPECT_EQ(FileEvents(events), started);

  session_->Quit();
  EXPECT_EQ(FileEvents(events),
            (std::vector<std::string>{"level_start Start=Start_Value", "level_end End=End_Value"}));
}

}  // namespace
}  // namespace cs::app
