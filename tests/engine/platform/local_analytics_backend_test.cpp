// The local analytics back end: events kept as JSON lines on this machine, appended after what
// earlier runs wrote; checks answered as configured on the back end's own worker thread.
#include "engine/platform/local_analytics_backend.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "tests/engine/temp_folder.h"

namespace cs {
namespace {

// Runs the local analytics back end against real files, reading back what LogEvent wrote and
// watching dependency checks through futures, reference counts and thread ids. Each test declares
// its temporary folder before the back end, so the back end is destroyed first and the folder
// outlasts its writes and its worker. Settings go into the config before construction. Reading a
// file that cannot be opened gives an empty list, so the line counts also catch a log that was
// never created.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

LocalAnalyticsConfig ConfigIn(const test::TempFolder& folder) {
  LocalAnalyticsConfig config;
  config.dataDir = folder.dir();
  return config;
}

TEST(LocalAnalyticsBackend, AppendsOneJsonLinePerEventAndNeverRewritesOldLines) {
  test::TempFolder folder;
  const std::string earlier = "{\"event\":\"from an earlier run\"}\n";
  folder.Write("analytics.jsonl", earlier);
  {
    // The inner scope destroys this back end before the next one opens the same folder, as two
    // runs in a row would.
    LocalAnalyticsBackend backend(ConfigIn(folder));
    EXPECT_EQ(backend.path(), folder.dir() + "/analytics.jsonl");
    backend.LogEvent(backend.LevelStartEventName(), {{"Start", "Start_Value"}});
    // Parameters keep the caller's order, and text is escaped, not mangled.
    backend.LogEvent("custom", {{"zeta", "a \"quoted\"\nline"}, {"alpha", "2"}});
  }
  LocalAnalyticsBackend again(ConfigIn(folder));  // the next run
  again.LogEvent(again.LevelEndEventName(), {});

  const std::vector<std::string> lines = ReadLines(folder.dir() + "/analytics.jsonl");
  // One seeded line, two events from the first back end and one from the second: 1 + 2 + 1. A raw
  // newline in the "zeta" value would split its event and make five.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0] + "\n", earlier);
  // gtest's regular expressions are POSIX extended ones: no \d.
  const std::string time =
      R"("time":"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}Z")";
  // MatchesRegex must match the whole line, so this also fixes the key order and the lack of
  // spaces. Literal braces are escaped because a bare one starts a repeat count.
  EXPECT_THAT(lines[1],
              ::testing::MatchesRegex(
                  "\\{" + time + R"(,"event":"level_start","params":\{"Start":"Start_Value"\}\})"));
  EXPECT_THAT(lines[3],
              ::testing::MatchesRegex("\\{" + time + R"(,"event":"level_end","params":\{\}\})"));
  // The ordered parser keeps keys as they stand in the file; the plain one sorts them, and "alpha"
  // would come before "zeta" whatever was written.
  const auto custom = nlohmann::ordered_json::parse(lines[2]);
  EXPECT_EQ(custom["event"], "custom");
  EXPECT_EQ(custom["params"].dump(), R"({"zeta":"a \"quoted\"\nline","alpha":"2"})");
}

TEST(LocalAnalyticsBackend, ACheckAnswersAsConfiguredOnTheWorkerThread) {
  struct Case {
    DependencyStatus answer;
    const char* name;
  };
  const Case cases[] = {
      {DependencyStatus::Available, "Available"},
      {DependencyStatus::UnavailableOther, "UnavailableOther"},
      {DependencyStatus::UnavailableUpdateRequired, "UnavailableUpdateRequired"},
  };
  EXPECT_EQ(static_cast<int>(DependencyStatus::Available), 0) << "0 means available";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder folder;
    LocalAnalyticsConfig config = ConfigIn(folder);
    config.answer = c.answer;
    LocalAnalyticsBackend backend(config);
    std::promise<std::pair<DependencyStatus, std::thread::id>> answered;
    backend.CheckAndFixDependenciesAsync([&answered](DependencyStatus status) {
      answered.set_value({status, std::this_thread::get_id()});
    });
    // Blocks until the continuation has run; the future hands over both values, so no lock is
    // needed.
    const auto [status, thread] = answered.get_future().get();
    EXPECT_EQ(status, c.answer);
    EXPECT_EQ(DependencyStatusName(status), c.name);
    EXPECT_NE(thread, std::this_thread::get_id()) << "the continuation runs on the worker";
  }
  EXPECT_EQ(DependencyStatusName(static_cast<DependencyStatus>(42)), "Unknown");
}

TEST(LocalAnalyticsBackend, FetchingTheDefaultInstanceInitialisesIt) {
  test::TempFolder folder;
  LocalAnalyticsBackend backend(ConfigIn(folder));
  EXPECT_FALSE(backend.initialized());
  EXPECT_EQ(backend.DefaultInstance().name(), "[DEFAULT]");
  EXPECT_TRUE(backend.initialized());
  // Repeated fetches must give the same object, not a fresh one each time.
  EXPECT_EQ(&backend.DefaultInstance(), &backend.DefaultInstance());
}

// A slow check must not hold up shutdown, and its continuation (with what it owns) is let go
// without running: the app is going away around it.
TEST(LocalAnalyticsBackend, ShutdownAbandonsACheckInFlightAndJoinsTheWorker) {
  for (const bool explicitShutdown : {true, false}) {
    SCOPED_TRACE(explicitShutdown ? "Shutdown" : "destructor");
    test::TempFolder folder;
    LocalAnalyticsConfig config = ConfigIn(folder);
    // Far longer than a test run, so no check can finish by itself, and a shutdown that waited for
    // one would be plain to see.
    config.checkLatency = std::chrono::hours(1);
    auto backend = std::make_unique<LocalAnalyticsBackend>(config);
    // Each continuation holds its own copy, so the count falls back to 1 only when all of them
    // have been destroyed, not merely skipped.
    auto owned = std::make_shared<int>(0);
    std::atomic<bool> ran{false};
    backend->CheckAndFixDependenciesAsync([&ran, owned](DependencyStatus) { ran = true; });
    backend->CheckAndFixDependenciesAsync([&ran, owned](DependencyStatus) { ran = true; });
    if (explicitShutdown) {
      backend->Shutdown();
      // Too late for a check; events still work.
      backend->CheckAndFixDependenciesAsync([&ran, owned](DependencyStatus) { ran = true; });
      backend->LogEvent("after", {});
      EXPECT_EQ(ReadLines(backend->path()).size(), 1u);
      // A second shutdown, with the destructor still to come, must do no harm.
      backend->Shutdown();
    }
    // Needed before the checks below, and because `ran` is declared after `backend`: at scope end
    // it would go first, while pending continuations still referred to it.
    backend.reset();
    EXPECT_FALSE(ran);
    EXPECT_EQ(owned.use_count(), 1) << "every abandoned continuation was destroyed";
  }
}

TEST(LocalAnalyticsBackend, AFailedWriteIsLoggedOnceWithTheFileAndTheReason) {
  test::TempFolder folder;
  LocalAnalyticsConfig config;
  // This subfolder is not created yet, so opening the log fails.
  config.dataDir = folder.dir() + "/missing";
  LocalAnalyticsBackend backend(config);
  LogCapture capture;
  backend.LogEvent("first", {});
  backend.LogEvent("second", {{"k", "v"}});
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0],
            (LogLine{LogLevel::kError, "Analytics: " + folder.dir() +
                                           "/missing/analytics.jsonl: cannot write event: No "
                                           "such file or directory"}));

  // With the folder in place the third event is written. The file then holds one line, so the two
  // failed events were dropped, not kept for later.
  std::filesystem::create_directories(config.dataDir);
  backend.LogEvent("third", {});
  EXPECT_EQ(ReadLines(backend.path()).size(), 1u) << "a later event is still tried";
  EXPECT_EQ(capture.lines().size(), 1u);
}

// A FIFO in the log's place once held the game at its first event, waiting for a reader.
TEST(LocalAnalyticsBackend, ALogThatIsNotAFileIsRefusedAtOnceAndTheGameGoesOn) {
  test::TempFolder folder;
  LocalAnalyticsBackend backend(ConfigIn(folder));
  // mkfifo fails if the path already exists, so this also shows that building the back end creates
  // no file. Opening a FIFO for writing normally blocks until something reads it.
  ASSERT_EQ(::mkfifo(backend.path().c_str(), 0600), 0);
  LogCapture capture;
  backend.LogEvent("first", {});
  backend.LogEvent("second", {});
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].message,
            "Analytics: " + backend.path() + ": cannot write event: a pipe, not a regular file");
  // The stored error is the logged message without its "Analytics: " prefix.
  EXPECT_EQ(backend.writeError(),
            backend.path() + ": cannot write event: a pipe, not a regular file");
}

}  // namespace
}  // namespace cs
