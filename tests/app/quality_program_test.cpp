// The rendering quality tier changes what is drawn and nothing else: a rendered, scripted run
// with kills writes the same trace and dump at every tier, when the automatic choice steps
// down in the middle of the run, and with the developer inspector open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/app/program_fixture.h"

namespace cs::app {
namespace {

// Starts the first level and throws straight ahead: two enemies fall, at frames 41 and 53.
constexpr const char* kKillScript =
    "3 down 0.50 0.45\n"
    "5 up\n"
    "12 down 0.50 0.60\n"
    "20 up\n";
constexpr int kFrames = 100;
constexpr int kShotFrame = 90;  // after the automatic choice has stepped twice (frames 30, 61)
constexpr const char* kEnv =
    "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
    "CURVESHOT_LOG_QUIET=1";

struct Session {
  std::string name;
  std::string args;  // the quality options
};

class QualityProgramTest : public ProgramFixture {
 protected:
  /// Rendered runs of the kill script, all at once (each paces itself at 60 frames a second),
  /// into files named after each; true when every one ended with status 0.
  bool PlayAll(const std::vector<Session>& runs) {
    std::string script = "cd '" + dir_.string() + "' || exit 1; ";
    for (const Session& run : runs) {
      const std::string& n = run.name;
      const std::string args =
          "--width 180 --height 320 --frames " + std::to_string(kFrames) +
          " --input kill.txt --data-dir data-" + n + " --trace " + n + ".jsonl --dump " + n +
          "-dump.jsonl --dump-at 42,55,95 --stats " + n + "-stats.jsonl" + " --screenshot " + n +
          ".png --screenshot-frame " + std::to_string(kShotFrame) + " " + run.args;
      script += std::string("(") + kEnv + " '" + CURVESHOT_BINARY + "' " + args + " 2> " + n +
                ".err > /dev/null < /dev/null; echo $? > " + n + ".status) & ";
    }
    script += "wait";
    if (std::system(script.c_str()) != 0) return false;
    bool ok = true;
    for (const Session& run : runs) {
      const std::string status = ReadFile(Path(run.name + ".status"));
      EXPECT_EQ(status, "0\n") << run.name << ": " << ReadFile(Path(run.name + ".err"));
      ok = ok && status == "0\n";
    }
    return ok;
  }

  // The dump with the diagnostics' copy of the tier's name blanked: showing which tier draws
  // is that field's whole purpose, so it is the one thing a tier may change there.
  std::string Dump(const std::string& name, const std::string& tier) const {
    std::string text = ReadFile(Path(name + "-dump.jsonl"));
    const std::string field = "\"m_qualityName\":\"" + tier + "\"";
    for (size_t at = text.find(field); at != std::string::npos; at = text.find(field, at))
      text.replace(at, field.size(), "\"m_qualityName\":\"?\"");
    return text;
  }
};

TEST_F(QualityProgramTest, EveryTierAndTheOpenInspectorPlayTheSameGame) {
  WriteFile(Path("kill.txt"), kKillScript);
  // "stepping": the automatic choice (asked for: a scripted run draws at High unless told) with
  // a budget no frame keeps, so it steps down twice while the enemies fall.
  const std::vector<Session> runs = {
      {"High", "--quality High"},
      {"Medium", "--quality Medium"},
      {"Low", "--quality Low"},
      {"Fixed2048", "--quality Fixed2048"},
      {"stepping", "--quality auto --frame-budget 0.001"},
      {"inspector", "--quality High --inspector"},
  };
  ASSERT_TRUE(PlayAll(runs));

  int kills = 0;
  for (const nlohmann::json& line : ReadJsonLines(Path("High.jsonl")))
    if (line["ev"] == "state") kills = line["countEnemyDie"];
  ASSERT_GE(kills, 2) << "the script kills";

  const std::string trace = ReadFile(Path("High.jsonl"));
  const std::string dump = Dump("High", "High");
  ASSERT_NE(dump.find("\"m_qualityName\":\"?\""), std::string::npos);
  for (const Session& run : runs) {
    SCOPED_TRACE(run.name);
    EXPECT_EQ(ReadFile(Path(run.name + ".jsonl")), trace);
    // The diagnostics read the tier's name on their first frame: the automatic choice starts
    // at the best.
    const std::string tier = run.name == "stepping"    ? "High"
                             : run.name == "inspector" ? "High"
                                                       : run.name;
    EXPECT_EQ(Dump(run.name, tier), dump);
  }

  // Each frame was drawn at the tier asked for; the automatic choice stepped on full windows.
  for (const Session& run : runs) {
    SCOPED_TRACE(run.name);
    const std::vector<nlohmann::json> stats = ReadJsonLines(Path(run.name + "-stats.jsonl"));
    ASSERT_EQ(stats.size(), static_cast<size_t>(kFrames));
    for (int f = 0; f < kFrames; ++f) {
      std::string want = run.name == "inspector" ? "High" : run.name;
      if (run.name == "stepping") want = f <= 30 ? "High" : f <= 61 ? "Medium" : "Low";
      EXPECT_EQ(stats[static_cast<size_t>(f)]["quality"], want) << "frame " << f;
    }
  }

  // The tiers did draw differently, and the automatic choice had reached the cheapest.
  const std::string high = ReadFile(Path("High.png"));
  EXPECT_NE(ReadFile(Path("Low.png")), high);
  EXPECT_NE(ReadFile(Path("Fixed2048.png")), high);
  EXPECT_NE(ReadFile(Path("inspector.png")), high) << "the inspector shows";
  EXPECT_EQ(ReadFile(Path("stepping.png")), ReadFile(Path("Low.png")));
}

}  // namespace
}  // namespace cs::app
