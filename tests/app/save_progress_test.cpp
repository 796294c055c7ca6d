// Saving the progress when the game quits: the game says "Progress saved" only when all of it
// reached the save file, and otherwise says, in one error line, that it was not saved and why.
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/store/key_value_store.h"
#include "tests/app/game_fixture.h"
#include "tests/app/program_fixture.h"
#include "tests/engine/store/failing_vfs.h"

namespace cs::app {
namespace {

using test::FailingVfs;
using test::FaultOp;

// The game manager's lines about saving.
std::vector<LogLine> ProgressLines(const LogCapture& capture) {
  std::vector<LogLine> lines;
  for (const LogLine& line : capture.lines())
    if (line.message.rfind("Progress ", 0) == 0) lines.push_back(line);
  return lines;
}

class SaveProgressTest : public GameScenario {
 protected:
  void TearDown() override {
    session_.reset();  // the store closes on a healthy VFS again
    FailingVfs::Get().Disarm();
    FailingVfs::Get().SetReadOnly(false);
    GameScenario::TearDown();
  }
};

TEST_F(SaveProgressTest, ProgressIsSavedOnlyWhenEveryWriteReachesTheFile) {
  const LogLine notWritten = {
      LogLevel::kError,
      "Progress not saved: writing haptic, sound, currentIndexLevel failed; "
      "the next start resumes from the last progress saved"};
  struct Case {
    const char* name;
    bool usableDataDir;
    std::function<void()> beforeStart, beforeQuit;  // set up the fault
    LogLine line;                                   // the one line about saving
    int64_t savedLevel;                             // in the file afterwards; -1: no file
  };
  const std::vector<Case> cases = {
      {"healthy", true, [] {}, [] {}, {LogLevel::kInfo, "Progress saved at level index 1"}, 1},
      {"disk full", true, [] {},
       [] {
         FailingVfs::Get().Arm(
             {.op = FaultOp::kWrite, .nth = 1, .code = SQLITE_FULL, .sticky = true});
       },
       notWritten, 0},
      {"read-only file", true, [] { FailingVfs::Get().SetReadOnly(true); }, [] {}, notWritten, 0},
      {"store in memory",
       false,
       [] {},
       [] {},
       {LogLevel::kError,
        "Progress not saved: the store runs in memory, so level index 1 lasts only until quit"},
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(DataDir());
    // Without a usable folder the store falls back to memory.
    const std::string dataDir = c.usableDataDir ? DataDir() : DataDir() + "/sub";
    if (c.usableDataDir) {
      fs::create_directories(DataDir());
      ASSERT_TRUE(KeyValueStore::Open(DataDir()).store->SetInt("currentIndexLevel", 0));
    } else {
      WriteFile(DataDir(), "a file, not a folder");
    }
    FailingVfs::Get();  // registered before the store asks for it
    c.beforeStart();
    GameSession::Config config;
    config.dataDir = dataDir;
    config.store.vfsName = test::kFailingVfsName;
    config.onLoaded = [](World&) { GameManager::Instance()->OverrideStartLevel(1); };
    Play(config);
    session_->Frames(3);
    LogCapture capture;
    c.beforeQuit();
    session_->Quit();
    EXPECT_EQ(ProgressLines(capture), std::vector<LogLine>{c.line});
    session_.reset();
    FailingVfs::Get().Disarm();
    FailingVfs::Get().SetReadOnly(false);

    if (c.savedLevel >= 0) {
      EXPECT_EQ(KeyValueStore::Open(DataDir()).store->GetInt("currentIndexLevel", -1),
                c.savedLevel);
    }
    fs::remove_all(DataDir());
  }
}

}  // namespace
}  // namespace cs::app
