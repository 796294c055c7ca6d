// The program's outputs against a full disk and against the save: a write that fails ends the
// run with status 3 and one line naming the file, after the progress is saved; an output path
// that reaches the save database (or the files SQLite keeps beside it) is refused before
// anything is opened.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/store/key_value_store.h"
#include "tests/app/program_fixture.h"

namespace cs::app {
namespace {

// Rendering without a display; Mesa's one-off allocations are not ours to report (see
// program_test.cpp).
const std::string kOffscreen =
    "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0";

int64_t SavedLevel(const fs::path& dataDir) {
  StoreResult opened = KeyValueStore::Open(dataDir.string());
  EXPECT_TRUE(opened.ok()) << opened.message;
  return opened.store->GetInt("currentIndexLevel", -1);
}

using ProgramOutputsTest = ProgramFixture;

TEST_F(ProgramOutputsTest, AnOutputThatCannotBeWrittenEndsWithStatus3AfterSaving) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "needs /dev/full";
  // The back end appends its events to a file of the data folder; here that file is the full
  // device.
  fs::create_directories(Path("full-events"));
  fs::create_symlink("/dev/full", Path("full-events/analytics.jsonl"));
  struct Case {
    std::string args;
    std::string dataDir;
    std::string error;  // the one line on stderr, without "curveshot: "
    std::string env;
  };
  const std::string full = "No space left on device";
  const std::vector<Case> cases = {
      {"--headless --trace /dev/full", "data", "/dev/full: cannot write trace: " + full, ""},
      {"--headless --record /dev/full", "data", "/dev/full: cannot write recording: " + full, ""},
      {"--headless --dump /dev/full --dump-at 1,2", "data", "/dev/full: cannot write dump: " + full,
       ""},
      {"--headless --trace t.jsonl", "full-events",
       "full-events/analytics.jsonl: cannot write event: " + full, ""},
      {"--screenshot /dev/full --screenshot-frame 2", "data",
       "/dev/full: cannot write screenshot: " + full, kOffscreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    fs::remove_all(Path("data"));
    fs::remove(Path(c.dataDir) / "curveshot.db");
    const RunResult r = Run("--frames 4 --level 1 --data-dir " + c.dataDir + " " + c.args, c.env);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "curveshot: " + c.error + "\n");
    EXPECT_EQ(SavedLevel(Path(c.dataDir)), 1) << "the quit hooks saved the progress";
  }
  // The other outputs of a run whose events are lost are still complete.
  EXPECT_THAT(ReadFile(Path("t.jsonl")), ::testing::EndsWith("{\"frame\":4,\"ev\":\"quit\"}\n"));
}

TEST_F(ProgramOutputsTest, AnOutputPathThatReachesTheSaveIsRefusedAndTheSaveKept) {
  ASSERT_EQ(Run("--headless --frames 1 --level 1 --data-dir data").status, 0);
  const std::string save = ReadFile(Path("data/curveshot.db"));
  ASSERT_FALSE(save.empty());
  fs::create_symlink("data/curveshot.db", Path("link.jsonl"));
  fs::create_symlink("data", Path("data-link"));
  // No journal exists now; writing through the dangling link would create it.
  fs::create_symlink("data/curveshot.db-journal", Path("dangling.txt"));
  fs::create_hard_link(Path("data/curveshot.db"), Path("hard.jsonl"));
  const std::string absoluteWal = Path("data/curveshot.db-wal").string();
  fs::create_directories(Path("sub"));
  fs::create_symlink("other.txt", Path("other-link.txt"));
  const std::string analytics = ReadFile(Path("data/analytics.jsonl"));

  struct Case {
    std::string args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"--data-dir data --trace data/curveshot.db",
       "--trace 'data/curveshot.db' is the save database '"},
      {"--data-dir ./data/ --dump data/../data/./curveshot.db --dump-at 1",
       "--dump 'data/../data/./curveshot.db' is the save database '"},
      {"--data-dir data --record link.jsonl", "--record 'link.jsonl' is the save database '"},
      {"--data-dir data --trace hard.jsonl", "--trace 'hard.jsonl' is the save database '"},
      {"--data-dir data-link --trace '" + absoluteWal + "'",
       "is the save database's write-ahead log '"},
      {"--data-dir data --record dangling.txt",
       "--record 'dangling.txt' is the save database's journal '"},
      {"--data-dir data --trace data-link/curveshot.db-shm",
       "is the save database's shared-memory index '"},
      {"--data-dir data --screenshot data/curveshot.db --screenshot-frame 1",
       "--screenshot 'data/curveshot.db' is the save database '"},
      // The game's other files in the data directory.
      {"--data-dir data --trace data/analytics.jsonl",
       "--trace 'data/analytics.jsonl' is the analytics event log '"},
      {"--data-dir data --stats data-link/shader-cache/x.bin",
       "--stats 'data-link/shader-cache/x.bin' is in the shader cache '"},
      // Two outputs on one file, however it is named.
      {"--data-dir data --trace same.x --dump same.x --dump-at 1",
       "--dump 'same.x' is the file of --trace 'same.x': the two would overwrite each other"},
      {"--data-dir data --trace out.jsonl --stats ./sub/../out.jsonl",
       "--stats './sub/../out.jsonl' is the file of --trace 'out.jsonl'"},
      {"--data-dir data --record other.txt --trace other-link.txt",
       "--record 'other.txt' is the file of --trace 'other-link.txt'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const RunResult r = Run("--frames 3 " + c.args, kOffscreen);
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err, ::testing::StartsWith("curveshot: "));
    EXPECT_THAT(r.err, ::testing::HasSubstr(c.message));
    EXPECT_THAT(r.err, ::testing::EndsWith("; choose another file\n"));
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(ReadFile(Path("data/curveshot.db")) == save) << "the save was touched";
    EXPECT_FALSE(fs::exists(Path("data/curveshot.db-journal")));
    EXPECT_EQ(ReadFile(Path("data/analytics.jsonl")), analytics) << "the event log was touched";
    for (const char* output : {"same.x", "out.jsonl", "other.txt"})
      EXPECT_FALSE(fs::exists(Path(output))) << output << " was opened before the refusal";
  }
  EXPECT_EQ(SavedLevel(Path("data")), 1);
  // Devices and pipes may take several outputs.
  EXPECT_EQ(Run("--headless --frames 2 --data-dir data --trace /dev/null --stats /dev/null").status,
            0);
}

}  // namespace
}  // namespace cs::app
