// --watch end to end: the program, run in-process on a copy of the content, reloads the level
// being played when its file or a template it nests changes, keeps the old level on a broken
// file (logged, and shown on screen), and allocates nothing while it only watches.
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/game_session.h"
#include "app/options.h"
#include "app/program.h"
#include "tests/app/program_fixture.h"

namespace cs::app {
namespace {

using ::testing::HasSubstr;
using Json = nlohmann::json;

const char* kLevel = "levels/level_01.json";
const char* kEnemy = "templates/opponents/enemy.json";
// The first enemy of stage 0: where it stands, and its override.
const char* kGruntSpot = "\"position\": [0, 0, 2]";
const char* kGruntSpeed = "{\"speedMove\": 1.2}";

class LevelWatchTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    fs::copy(DefaultContentDir(), Path("content"), fs::copy_options::recursive);
    level_ = ReadFile(Path("content") / kLevel);
    enemy_ = ReadFile(Path("content") / kEnemy);
    ASSERT_NE(level_.find(kGruntSpot), std::string::npos);
    ASSERT_LT(level_.find(kGruntSpot), level_.find(kGruntSpeed));
    stamp_ = fs::last_write_time(Path("content") / kLevel);
  }

  // Writes a content file with a modification time of its own: saves a few frames apart may
  // fall in one tick of the file system's clock, and the watcher must still see each.
  void Save(const std::string& path, const std::string& text) {
    WriteFile(Path("content") / path, text);
    stamp_ += std::chrono::seconds(1);
    fs::last_write_time(Path("content") / path, stamp_);
  }

  // level_01 with its first text `from` replaced by `to`.
  std::string LevelWith(const std::string& from, const std::string& to) const {
    std::string text = level_;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  }

  // A headless watched run of level 1 on the copied content, its touches from `input`.
  Options WatchedRun(int64_t frames, const fs::path& input) const {
    Options options;
    options.headless = true;
    options.frames = frames;
    options.level = 0;
    options.watch = true;
    options.contentDir = Path("content").string();
    options.dataDir = Path("data").string();
    options.inputPath = input.string();
    options.tracePath = Path("trace.jsonl").string();
    return options;
  }

  std::string level_, enemy_;
  fs::file_time_type stamp_;
};

// The live object whose path ends with `suffix` in a dump line, or null.
const Json* LiveObject(const Json& dump, const std::string& suffix) {
  for (const Json& o : dump["objects"]) {
    const std::string path = o["path"];
    if (o["activeInHierarchy"] == true && path.size() >= suffix.size() &&
        path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
      return &o;
  }
  return nullptr;
}

const Json* ComponentOf(const Json& object, const std::string& type) {
  for (const Json& c : object["components"])
    if (c["type"] == type) return &c;
  return nullptr;
}

// The watcher's log lines, "error" or "info", of frames [from, to).
std::vector<std::string> WatchLines(const std::vector<Json>& trace, const std::string& level,
                                    int64_t from, int64_t to) {
  std::vector<std::string> lines;
  for (const Json& line : trace) {
    if (line["ev"] != "log" || line["level"] != level) continue;
    const int64_t frame = line["frame"];
    const std::string msg = line["msg"];
    if (frame >= from && frame < to && msg.find("Hot reload") != std::string::npos)
      lines.push_back(msg);
  }
  return lines;
}

// The HUD mode of the last state line before `frame`.
std::string HudBefore(const std::vector<Json>& trace, int64_t frame) {
  std::string hud;
  for (const Json& line : trace)
    if (line["ev"] == "state" && line["frame"] < frame) hud = line["hud"];
  return hud;
}

TEST(LevelWatchOption, IsOffUnlessAsked) {
  const char* plain[] = {"curveshot", "--headless"};
  const char* watching[] = {"curveshot", "--headless", "--watch"};
  EXPECT_FALSE(ParseOptions(2, plain).options.watch);
  EXPECT_TRUE(ParseOptions(3, watching).options.watch);
}

TEST_F(LevelWatchTest, ReloadsTheLevelOnChangeAndKeepsItOnABrokenFile) {
  const std::string moved = LevelWith(kGruntSpot, "\"position\": [0.8, 0, 2]");
  // One designer's session, a step every 50-60 frames: a poll comes every 15 frames and a
  // change reloads once a second poll finds the file unchanged.
  struct Step {
    int64_t frame;
    const char* path;
    std::string text;
  };
  const std::vector<Step> steps = {
      // An editor writing in two pieces, 12 frames apart: a poll in between must not take the
      // half-written file.
      {40, kLevel, moved.substr(0, moved.size() / 2)},
      {52, kLevel, moved},
      {100, kLevel, moved},  // saved again, same contents: no reload
      {150, kLevel, moved.substr(0, moved.size() - 40)},
      {210, kLevel, LevelWith(kEnemy, "templates/opponents/nope.json")},
      {270, kLevel, LevelWith("\"limitShoot\": 0", "\"limitShoot\": -1")},
      // Loads, but the level checks refuse it: the first enemy of stage 0 made to take a hit.
      {330, kLevel, LevelWith(kGruntSpeed, "{\"speedMove\": 1.2, \"hP\": 1}")},
      {390, kLevel, LevelWith(kGruntSpot, "\"position\": [-0.8, 0, 2]")},
      {450, kEnemy,
       std::string(enemy_).replace(enemy_.find("\"radius\": 0.35"), 14, "\"radius\": 0.45")},
  };
  // A press and release on the menu starts the level, so that a restart shows in the HUD.
  WriteFile(Path("start.txt"), "5 down 0.5 0.8\n8 up\n");
  Options options = WatchedRun(510, Path("start.txt"));
  options.dumpPath = Path("dump.jsonl").string();
  options.dumpAt = {90, 200, 440, 500};
  RunHooks hooks;
  hooks.beforeFrame = [&](int64_t frame) {
    for (const Step& s : steps)
      if (s.frame == frame) Save(s.path, s.text);
  };
  ASSERT_EQ(app::Run(options, nullptr, hooks), kExitOk);

  const std::vector<Json> trace = ReadJsonLines(Path("trace.jsonl"));
  std::map<int64_t, Json> dumps;
  for (Json& d : ReadJsonLines(Path("dump.jsonl"))) {
    const int64_t frame = d["frame"];
    dumps[frame] = std::move(d);
  }
  ASSERT_EQ(dumps.size(), 4u);
  const std::string grunt = "Blocks/Stage 0/Enemies/Grunt";
  const std::string banner = "Hot Reload Problem/Strip/Message";
  auto gruntX = [&](int64_t frame) -> float {
    const Json* o = LiveObject(dumps[frame], grunt);
    return o ? (*o)["position"][0].get<float>() : 1e9f;
  };

  // The change: reloaded once, from the new file, and started again at the menu.
  EXPECT_THAT(WatchLines(trace, "info", 0, 40), ::testing::IsEmpty()) << "nothing changed yet";
  EXPECT_EQ(HudBefore(trace, 40), "NORMAL_BATTLE");
  EXPECT_THAT(WatchLines(trace, "info", 40, 100), ::testing::SizeIs(1));
  EXPECT_THAT(WatchLines(trace, "error", 0, 150), ::testing::IsEmpty());
  EXPECT_EQ(HudBefore(trace, 90), "MAIN_MENU");
  EXPECT_NEAR(gruntX(90), 0.8f, 1e-3f);
  EXPECT_EQ(LiveObject(dumps[90], banner), nullptr);
  EXPECT_THAT(WatchLines(trace, "info", 100, 150), ::testing::IsEmpty()) << "same contents";

  // Each broken file: one error line naming the file and the problem; the old level plays on.
  const struct {
    int64_t from, to;
    const char* problem;
  } broken[] = {
      {150, 210, "not valid JSON"},
      {210, 270, "templates/opponents/nope.json: /: cannot read"},
      {270, 330, "limitShoot: -1 is out of range"},
      {330, 390, "Grunt: an ordinary enemy must have hP 0"},
  };
  for (const auto& b : broken) {
    const std::vector<std::string> errors = WatchLines(trace, "error", b.from, b.to);
    ASSERT_THAT(errors, ::testing::SizeIs(1)) << b.problem;
    EXPECT_THAT(errors[0], HasSubstr(kLevel));
    EXPECT_THAT(errors[0], HasSubstr(b.problem));
    EXPECT_THAT(WatchLines(trace, "info", b.from, b.to), ::testing::IsEmpty()) << b.problem;
  }
  EXPECT_NEAR(gruntX(200), 0.8f, 1e-3f) << "the old level is kept";
  const Json* shown = LiveObject(dumps[200], banner);
  ASSERT_NE(shown, nullptr) << "the problem is on screen";
  const Json* text = ComponentOf(*shown, "Text");
  ASSERT_NE(text, nullptr);
  EXPECT_THAT((*text)["fields"]["text"].get<std::string>(), HasSubstr("not valid JSON"));

  // Fixed: reloaded, and the message is gone.
  EXPECT_THAT(WatchLines(trace, "info", 390, 450), ::testing::SizeIs(1));
  EXPECT_NEAR(gruntX(440), -0.8f, 1e-3f);
  EXPECT_EQ(LiveObject(dumps[440], banner), nullptr);

  // A template the level nests is watched too, and read again.
  EXPECT_THAT(WatchLines(trace, "info", 450, 510), ::testing::SizeIs(1));
  EXPECT_THAT(WatchLines(trace, "error", 390, 510), ::testing::IsEmpty());
  const Json* reloaded = LiveObject(dumps[500], grunt);
  ASSERT_NE(reloaded, nullptr);
  const Json* agent = ComponentOf(*reloaded, "NavigationAgent");
  ASSERT_NE(agent, nullptr);
  EXPECT_NEAR((*agent)["fields"]["radius"].get<float>(), 0.45f, 1e-5f);
}

// A level edited while another one plays is not watched yet; the game moving on to it reloads
// it from the new file, once, just after it starts.
TEST_F(LevelWatchTest, ReloadsALevelEditedBeforeTheGameGetsToIt) {
  // Level 1 won, then Next (the session the performance report plays).
  const fs::path session = fs::path(CURVESHOT_SOURCE_DIR) / "tools/perf/session.txt";
  const char* kNext = "levels/level_02.json";
  std::string next = ReadFile(Path("content") / kNext);
  const std::string name = "\"name\": \"Level 2\"";
  const size_t at = next.find(name);
  ASSERT_NE(at, std::string::npos);
  next.replace(at, name.size(), "\"name\": \"Level 2b\"");
  const Options options = WatchedRun(1100, session);
  RunHooks hooks;
  hooks.beforeFrame = [&](int64_t frame) {
    if (frame == 50) Save(kNext, next);
  };
  ASSERT_EQ(app::Run(options, nullptr, hooks), kExitOk);

  const std::vector<Json> trace = ReadJsonLines(Path("trace.jsonl"));
  int64_t reachedNext = -1;
  for (const Json& line : trace) {
    if (line["ev"] == "state" && line["levelIndex"] == 1) {
      reachedNext = line["frame"];
      break;
    }
  }
  ASSERT_GE(reachedNext, 0) << "the session never got to level 2";
  EXPECT_THAT(WatchLines(trace, "info", 0, reachedNext), ::testing::IsEmpty());
  const std::vector<std::string> reloads = WatchLines(trace, "info", reachedNext, 1100);
  ASSERT_THAT(reloads, ::testing::SizeIs(1));
  EXPECT_THAT(reloads[0], HasSubstr(kNext));
  EXPECT_THAT(WatchLines(trace, "error", 0, 1100), ::testing::IsEmpty());
  EXPECT_EQ(trace.back()["ev"], "quit");
  int64_t lastIndex = -1;
  for (const Json& line : trace)
    if (line["ev"] == "state") lastIndex = line["levelIndex"];
  EXPECT_EQ(lastIndex, 1) << "the reload starts level 2 again, not the saved level";
}

// Watching is a stat of each file of the level every 15 frames: the menu's steady state stays
// free of heap allocations.
TEST_F(LevelWatchTest, WatchingAllocatesNothingPerFrame) {
  const RunResult r =
      Run("--headless --frames 240 --level 0 --watch --data-dir data "
          "--content content --stats stats.jsonl");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Json> stats = ReadJsonLines(Path("stats.jsonl"));
  ASSERT_EQ(stats.size(), 240u);
  for (size_t frame = 120; frame < stats.size(); ++frame)
    EXPECT_EQ(stats[frame]["allocations"], 0) << "frame " << frame;
}

}  // namespace
}  // namespace cs::app
