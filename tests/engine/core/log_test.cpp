/*
 * Tests the logging front end by writing real lines and checking what registered listeners
 * received. LogCapture is the recorder in several cases, while two hand-written LogListener types
 * expose call order and re-entrant logging. Registration is shared across threads and tests, so a
 * listener has to be taken off again, by scope or by RemoveLogListener, before its storage goes
 * away.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"

namespace cs {
namespace {

TEST(Log, LevelNamesAreTheTraceWords) {
  const std::pair<LogLevel, std::string_view> cases[] = {
      {LogLevel::kInfo, "info"}, {LogLevel::kWarn, "warn"}, {LogLevel::kError, "error"}};
  for (const auto& [level, name] : cases)
    EXPECT_EQ(LogLevelName(level), name);
}

TEST(Log, CaptureRecordsLevelAndTextInOrder) {
  LogCapture capture;
  // With no further arguments the text is taken literally, so these braces need no escaping; the
  // next call passes arguments and has its {} replaced.
  log::Info("plain {braces} stay as written");
  log::Warn("{} of {}", 3, "seven");
  log::Error(std::string("from a std::string"));
  const std::string longText(700, 'x');  // longer than the formatter's stack buffer
  log::Info("long: {}", longText);

  const std::vector<LogLine> expected = {
      {LogLevel::kInfo, "plain {braces} stay as written"},
      {LogLevel::kWarn, "3 of seven"},
      {LogLevel::kError, "from a std::string"},
      {LogLevel::kInfo, "long: " + longText},
  };
  EXPECT_EQ(capture.lines(), expected);
}

TEST(Log, ContainsMatchesLevelExactlyAndSubstring) {
  LogCapture capture;
  log::Warn("Texture 'wall.png' missing; using the fallback");
  EXPECT_TRUE(capture.Contains(LogLevel::kWarn, "wall.png"));
  // An empty substring is found in every text, so this asks only whether some warning was
  // captured.
  EXPECT_TRUE(capture.Contains(LogLevel::kWarn, ""));
  EXPECT_FALSE(capture.Contains(LogLevel::kError, "wall.png"));
  EXPECT_FALSE(capture.Contains(LogLevel::kInfo, "wall.png"));
  EXPECT_FALSE(capture.Contains(LogLevel::kWarn, "floor.png"));
  capture.Clear();
  EXPECT_FALSE(capture.Contains(LogLevel::kWarn, "wall.png"));
}

TEST(Log, CaptureSeesOnlyLinesLoggedWhileItLives) {
  log::Info("before");
  LogCapture outer;
  {
    // Both captures must receive "during": a second listener does not displace the first, and the
    // end of the block unregisters inner alone.
    LogCapture inner;
    log::Info("during");
    EXPECT_EQ(inner.lines().size(), 1u);
  }
  log::Info("after");  // would be a use-after-free if inner were still registered
  const std::vector<LogLine> expected = {{LogLevel::kInfo, "during"}, {LogLevel::kInfo, "after"}};
  EXPECT_EQ(outer.lines(), expected);
}

// Several instances append to one borrowed vector, so the order of its entries is the order of the
// calls. The vector must outlive the registration.
struct NamedListener final : LogListener {
  NamedListener(std::string n, std::vector<std::string>* calls) : name(std::move(n)), out(calls) {}
  void OnLog(LogLevel, std::string_view message) override {
    out->push_back(name + ":" + std::string(message));
  }
  std::string name;
  std::vector<std::string>* out;
};

TEST(Log, ListenersRunInTheOrderAddedAndStopWhenRemoved) {
  std::vector<std::string> calls;
  NamedListener a("a", &calls), b("b", &calls), c("c", &calls);
  AddLogListener(&a);
  AddLogListener(&b);
  AddLogListener(&c);
  log::Info("1");
  // Taking out the middle entry must not disturb its neighbours: line "2" still reaches a before
  // c.
  RemoveLogListener(&b);
  RemoveLogListener(&b);  // removing twice is harmless
  log::Info("2");
  RemoveLogListener(&a);
  RemoveLogListener(&c);
  log::Info("3");
  EXPECT_EQ(calls, (std::vector<std::string>{"a:1", "b:1", "c:1", "a:2", "c:2"}));
}

// A listener that reports through the log would feed itself forever (and deadlock on the
// logger's lock); its lines must be dropped instead.
struct EchoingListener final : LogListener {
  void OnLog(LogLevel, std::string_view message) override {
    // Counted before the nested calls, so a nested line that did reach this listener would push
    // the count above one per outer line.
    ++calls;
    log::Warn("echo of {}", message);
    log::Error("plain echo");
  }
  int calls = 0;
};

TEST(Log, LinesLoggedFromInsideAListenerAreDropped) {
  LogCapture capture;
  EchoingListener echo;
  AddLogListener(&echo);
  log::Info("one");
  log::Info("two");
  RemoveLogListener(&echo);
  EXPECT_EQ(echo.calls, 2);
  const std::vector<LogLine> expected = {{LogLevel::kInfo, "one"}, {LogLevel::kInfo, "two"}};
  EXPECT_EQ(capture.lines(), expected);
  log::Info("three");  // the thread is allowed to log again once outside the listener
  EXPECT_TRUE(capture.Contains(LogLevel::kInfo, "three"));
}

TEST(Log, LinesFromManyThreadsArriveWholeAndInEachThreadsOrder) {
  constexpr int kThreads = 4, kLines = 300;
  LogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // The repeated letter depends on the thread ('a' for 0, 'd' for 3), so text mixed from two
      // threads would break the run of 64.
      for (int i = 0; i < kLines; ++i)
        log::Info("thread {} line {} {}", t, i, std::string(64, 'a' + t));
    });
  }
  for (std::thread& thread : threads)
    thread.join();

  const std::vector<LogLine> lines = capture.lines();
  ASSERT_EQ(lines.size(), size_t{kThreads * kLines});
  std::vector<int> next(kThreads, 0);
  for (const LogLine& line : lines) {
    int t = -1, i = -1;
    char tail[80] = {};
    // %79s leaves room for the terminator in the 80-byte buffer.
    ASSERT_EQ(std::sscanf(line.message.c_str(), "thread %d line %d %79s", &t, &i, tail), 3)
        << line.message;
    // Must stop the test here, because t indexes next below.
    ASSERT_TRUE(t >= 0 && t < kThreads) << line.message;
    // Threads may interleave freely, but the lines of one thread must count 0, 1, 2 and so on
    // without a gap.
    EXPECT_EQ(i, next[t]++) << line.message;
    EXPECT_EQ(std::string(tail), std::string(64, 'a' + t)) << line.message;
  }
}

}  // namespace
}  // namespace cs
