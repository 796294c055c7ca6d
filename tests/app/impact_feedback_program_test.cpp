// The impact shake and flash change what is drawn and nothing else: a rendered, scripted run
// with kills writes the same trace and dump whether the player's "reduced motion" setting is on
// or off, while its picture right after a kill differs only when the feedback is on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "engine/store/key_value_store.h"
#include "game/services/saved_keys.h"
#include "tests/app/program_fixture.h"

namespace cs::app {
namespace {

// Starts the first level and throws straight ahead: two enemies fall, at frames 41 and 53.
constexpr const char* kKillScript =
    "3 down 0.50 0.45\n"
    "5 up\n"
    "12 down 0.50 0.60\n"
    "20 up\n";
constexpr int kFirstKill = 41;
constexpr const char* kEnv =
    "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
    "CURVESHOT_LOG_QUIET=1";

class ImpactFeedbackProgramTest : public ProgramFixture {
 protected:
  struct Session {
    std::string name;
    bool reducedMotion;
  };
  /// Rendered runs, all at once (each paces itself at 60 frames a second), into files named
  /// after each run, with the setting saved as given; true when every one ended with status 0.
  bool PlayAll(std::initializer_list<Session> runs) {
    std::string script = "cd '" + dir_.string() + "' || exit 1; ";
    for (const Session& run : runs) {
      const std::string data = "data-" + run.name;
      fs::create_directories(Path(data));
      if (run.reducedMotion) {
        StoreResult opened = KeyValueStore::Open(Path(data).string());
        if (!opened.ok() || !opened.store->SetInt(curveshot::saved_keys::kReducedMotion, 1))
          return false;
      }
      const std::string& n = run.name;
      const std::string args = "--width 270 --height 480 --frames 60 --input kill.txt --data-dir " +
                               data + " --trace " + n + ".jsonl --dump " + n +
                               "-dump.jsonl --dump-at 42,55,59 --screenshot " + n +
                               ".png --screenshot-frame " + std::to_string(kFirstKill + 1);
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
};

TEST_F(ImpactFeedbackProgramTest, TheShakeAndFlashLeaveTheTraceAndTheDumpAsTheyAre) {
  WriteFile(Path("kill.txt"), kKillScript);
  ASSERT_TRUE(PlayAll({{"moving", false}, {"calm", true}, {"calm-again", true}}));

  // The script does kill, on the frame the picture is taken after.
  bool killed = false;
  for (const nlohmann::json& line : ReadJsonLines(Path("moving.jsonl")))
    if (line["ev"] == "state" && line["frame"] <= kFirstKill && line["countEnemyDie"] >= 1)
      killed = true;
  ASSERT_TRUE(killed);

  EXPECT_EQ(ReadFile(Path("moving.jsonl")), ReadFile(Path("calm.jsonl")));
  EXPECT_EQ(ReadFile(Path("moving-dump.jsonl")), ReadFile(Path("calm-dump.jsonl")));
  EXPECT_EQ(ReadFile(Path("calm.png")), ReadFile(Path("calm-again.png"))) << "drawing repeats";
  EXPECT_NE(ReadFile(Path("moving.png")), ReadFile(Path("calm.png"))) << "the kill is felt";
}

}  // namespace
}  // namespace cs::app
