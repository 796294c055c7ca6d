// --stats over a whole session of the real program: one line per frame, and no heap allocation
// in the steady state of any screen (menu, play, stage transition, win, lose), headless and
// rendered.
#include <time.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace cs::app {
namespace {

// tools/perf/session.txt, which tools/perf_report.sh plays too: level 1 won with the touches the
// campaign test's solver finds for it at a 9:16 screen (CURVESHOT_WIN_SCRIPTS, see
// tools/screens.sh), played after 150 frames on the menu; then the win screen's Next button,
// level 2 started and left alone until its enemies get through.
// NOTE: if level 1's layout changes, these throws may miss: the test then says which screen
// was never reached; refresh the level-1 block from the solver's level_01.txt.
const fs::path kSessionScript = fs::path(CURVESHOT_SOURCE_DIR) / "tools/perf/session.txt";
constexpr int kSessionFrames = 1700;

// The frames of the script's touches (every line that is not a comment starts with one).
std::vector<int> ScriptFrames() {
  std::vector<int> frames;
  std::istringstream in(ReadFile(kSessionScript));
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') frames.push_back(std::stoi(line));
  return frames;
}

// A frame counts as steady once this many frames have passed since the last event: a state
// change in the trace (a level swapped in, a stage left or reached, the HUD's mode, a kill, the
// time scale a touch sets, a result screen shown) or a scripted touch. 1.5 s covers what an
// event sets going: a thrown disc is made a few frames after the release, effects end (and are
// destroyed) a second after they start.
constexpr int kSettleFrames = 90;
// The lose screen's causes (an enemy arriving at the player and stopping, the player's death)
// show in the trace only when the screen does: the frames just before it are the fail's
// transition, not play.
constexpr int kFailLeadFrames = 45;
// Each screen must show at least this many steady frames, or the session did not really
// visit it.
constexpr int kMinSteadyFrames = 20;

enum class Screen { kMenu, kPlay, kTransition, kWin, kLose };
const char* Name(Screen s) {
  constexpr const char* kNames[] = {"menu", "play", "transition", "win", "lose"};
  return kNames[static_cast<int>(s)];
}

struct FrameInfo {
  Screen screen = Screen::kMenu;
  int sinceEvent = 0;
};

// Screen and time since the last event of every frame, from the trace's state lines (written
// when the state changes) and the frames of the script's touches. A stage transition runs from
// the kill that empties a stage to the HUD's change on landing (or the win screen after the last
// stage). `failLead` frames before the lose screen count as events.
std::vector<FrameInfo> ClassifyFrames(const std::vector<nlohmann::json>& trace, int frames,
                                      const std::vector<int>& touches,
                                      int failLead = kFailLeadFrames) {
  std::vector<nlohmann::json> states;
  for (const nlohmann::json& line : trace)
    if (line["ev"] == "state") states.push_back(line);
  std::vector<int> events = touches;
  std::vector<std::pair<int, int>> transitions;  // [from, to)
  int lastKill = 0;
  for (size_t i = 0; i < states.size(); ++i) {
    const nlohmann::json& s = states[i];
    events.push_back(s["frame"].get<int>());
    if (i > 0 && s["loseShown"] == true && states[i - 1]["loseShown"] == false)
      for (int f = s["frame"].get<int>() - failLead; f < s["frame"].get<int>(); ++f)
        events.push_back(f);
    if (i > 0 && s["countEnemyDie"] != states[i - 1]["countEnemyDie"])
      lastKill = s["frame"].get<int>();
    if (i > 0 && s["levelIndex"] == states[i - 1]["levelIndex"] &&
        s["currentBlock"].get<int>() > states[i - 1]["currentBlock"].get<int>()) {
      int end = frames;
      for (size_t k = i + 1; k < states.size(); ++k)
        if (states[k]["hud"] != s["hud"] || states[k]["winShown"] == true) {
          end = states[k]["frame"].get<int>();
          break;
        }
      transitions.emplace_back(lastKill, end);
    }
  }
  std::sort(events.begin(), events.end());
  std::vector<FrameInfo> info(static_cast<size_t>(frames));
  size_t state = 0, event = 0;
  int lastEvent = 0;
  for (int f = 0; f < frames; ++f) {
    while (state + 1 < states.size() && states[state + 1]["frame"].get<int>() <= f)
      ++state;
    while (event < events.size() && events[event] <= f)
      lastEvent = events[event++];
    const nlohmann::json& s = states[state];
    FrameInfo& i = info[static_cast<size_t>(f)];
    i.sinceEvent = f - lastEvent;
    if (s["loseShown"] == true)
      i.screen = Screen::kLose;
    else if (s["winShown"] == true)
      i.screen = Screen::kWin;
    else if (s["hud"] == "MAIN_MENU")
      i.screen = Screen::kMenu;
    else
      i.screen = Screen::kPlay;
    for (const auto& [from, to] : transitions)
      if (f >= from && f < to) i.screen = Screen::kTransition;
  }
  return info;
}

class FrameStatsTest : public ProgramFixture {
 protected:
  // Plays the session with `--stats` (plus `extra`) and checks every steady frame.
  void PlaySession(const std::string& extra, const std::string& env, bool rendered = false) {
    ASSERT_FALSE(ScriptFrames().empty()) << kSessionScript;
    const std::string common = "--data-dir data --input " + kSessionScript.string() + " --frames " +
                               std::to_string(kSessionFrames) + " " + extra;
    // The screens come from a traced run; the counted run writes nothing else, so that only
    // the game's own allocations are counted. Both replay the same frames (fixed clock).
    ASSERT_EQ(Run(common + " --headless --trace trace.jsonl", env).status, 0);
    fs::remove_all(Path("data"));
    const RunResult run = Run(common + " --stats stats.jsonl", env);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<FrameInfo> frames =
        ClassifyFrames(ReadJsonLines(Path("trace.jsonl")), kSessionFrames, ScriptFrames());
    const std::vector<nlohmann::json> stats = ReadJsonLines(Path("stats.jsonl"));
    ASSERT_EQ(stats.size(), static_cast<size_t>(kSessionFrames));

    std::map<Screen, int> steady;
    int64_t lastEnd = 0;
    double simTotal = 0, frameTotal = 0;
    for (int f = 0; f < kSessionFrames; ++f) {
      const nlohmann::json& line = stats[static_cast<size_t>(f)];
      ASSERT_EQ(line["frame"], f);
      ASSERT_TRUE(line["allocations"].is_number_unsigned()) << line.dump();
      EXPECT_GE(line["frame_ms"].get<double>(), 0.0);
      // The simulation is a part of the frame (rounded to the same 1 µs).
      EXPECT_GE(line["sim_ms"].get<double>(), 0.0) << line.dump();
      EXPECT_LE(line["sim_ms"].get<double>(), line["frame_ms"].get<double>() + 0.001)
          << line.dump();
      simTotal += line["sim_ms"].get<double>();
      frameTotal += line["frame_ms"].get<double>();
      // The system's monotonic clock, for a launcher's start-up figure: frames end in order.
      const int64_t end = line["end_ns"].get<int64_t>();
      EXPECT_GT(end, lastEnd) << "frame " << f;
      lastEnd = end;
      if (rendered) {
        EXPECT_GT(line["draw_calls"].get<int>(), 0) << "frame " << f;
        EXPECT_TRUE(line["quality"].is_string()) << line.dump();
      } else {
        EXPECT_EQ(line["draw_calls"], 0) << "frame " << f;
        EXPECT_TRUE(line["quality"].is_null()) << line.dump();
      }
      const FrameInfo& info = frames[static_cast<size_t>(f)];
      if (info.sinceEvent < kSettleFrames) continue;
      ++steady[info.screen];
      EXPECT_EQ(line["allocations"], 0) << Name(info.screen) << " screen, frame " << f << ", "
                                        << info.sinceEvent << " frames after the last event";
    }
    for (Screen s :
         {Screen::kMenu, Screen::kPlay, Screen::kTransition, Screen::kWin, Screen::kLose})
      EXPECT_GE(steady[s], kMinSteadyFrames)
          << "the session hardly reached the " << Name(s) << " screen in a steady state";
    // Drawing in software is most of a rendered frame, and none of it is the simulation's.
    if (rendered) {
      EXPECT_LT(simTotal, 0.9 * frameTotal);
    }
  }
};

TEST_F(FrameStatsTest, NoScreenAllocatesInItsSteadyStateHeadless) {
  PlaySession("--headless", "");
}

// The renderer's own frame (GL context on Mesa's software renderer, no display needed): a
// smaller screen of the same shape keeps the touches on the same world points and the run short.
TEST_F(FrameStatsTest, NoScreenAllocatesInItsSteadyStateRendered) {
  // Mesa's software renderer keeps a few blocks to the end, as in the other rendered runs.
  PlaySession("--width 270 --height 480",
              "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0", true);
}

// The third level started from the menu and then left alone: its enemies walk up to the player,
// crowd round it and attack until the lose screen shows. Their approach is steady play up to
// the frame the screen shows, closing in and the attack included: new contacts between them and
// the player, bodies that stop and start again.
TEST_F(FrameStatsTest, EnemiesClosingInOnAnIdlePlayerAllocateNothing) {
  constexpr int kFrames = 520;
  const std::vector<int> touches = {5, 7};
  WriteFile(Path("idle.txt"), "5 down 0.5 0.45\n7 up\n");
  const std::string common =
      "--headless --level 2 --input idle.txt --frames " + std::to_string(kFrames) + " ";
  ASSERT_EQ(Run(common + "--data-dir data1 --trace trace.jsonl").status, 0);
  const RunResult run = Run(common + "--data-dir data2 --stats stats.jsonl");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<FrameInfo> frames =
      ClassifyFrames(ReadJsonLines(Path("trace.jsonl")), kFrames, touches, 0);
  const std::vector<nlohmann::json> stats = ReadJsonLines(Path("stats.jsonl"));
  ASSERT_EQ(stats.size(), static_cast<size_t>(kFrames));
  std::map<Screen, int> steady;
  int lastPlay = -1;
  for (int f = 0; f < kFrames; ++f) {
    const FrameInfo& info = frames[static_cast<size_t>(f)];
    if (info.screen == Screen::kPlay) lastPlay = f;
    if (info.sinceEvent < kSettleFrames) continue;
    ++steady[info.screen];
    EXPECT_EQ(stats[static_cast<size_t>(f)]["allocations"], 0)
        << Name(info.screen) << " screen, frame " << f;
  }
  EXPECT_GE(steady[Screen::kPlay], 200) << "the enemies' approach";
  EXPECT_GE(steady[Screen::kLose], kMinSteadyFrames) << "the level was not lost";
  EXPECT_GT(lastPlay, kFrames / 2) << "lost too early for the enemies to have closed in";
}

// tools/startup.sh reads the monotonic clock before it starts the program and subtracts that
// from the first frame's end: the program must stamp its frames on the same system clock (not
// the raw one, nor time since its own start), and the first frame ends within the run.
TEST_F(FrameStatsTest, FramesEndOnTheLaunchersMonotonicClock) {
  const auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
  };
  struct Case {
    const char* name;
    const char* args;
    const char* env;
  };
  for (const Case& c :
       {Case{"headless", "--headless", ""}, Case{"drawn", "--width 108 --height 192",
                                                 "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                                                 "ASAN_OPTIONS=detect_leaks=0"}}) {
    SCOPED_TRACE(c.name);
    const int64_t before = now();
    const RunResult r =
        Run(std::string(c.args) + " --frames 3 --data-dir data --stats stats.jsonl", c.env);
    const int64_t after = now();
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<nlohmann::json> stats = ReadJsonLines(Path("stats.jsonl"));
    ASSERT_EQ(stats.size(), 3u);
    const int64_t first = stats.front()["end_ns"].get<int64_t>();
    EXPECT_GT(first, before);
    EXPECT_LT(stats.back()["end_ns"].get<int64_t>(), after);
  }
}

TEST_F(FrameStatsTest, AStatsFileThatCannotBeCreatedRefusesTheStart) {
  const RunResult r = Run("--headless --frames 5 --data-dir data --stats no/such/dir/stats.jsonl");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("no/such/dir/stats.jsonl: cannot write stats:"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace cs::app
