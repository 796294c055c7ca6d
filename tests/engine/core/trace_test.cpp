/*
 * Tests the trace writer, which turns log lines, state snapshots and analytics events into one
 * JSON object per line. Most tests open a writer on a temporary file, drive it, destroy it and
 * only then read the file back as text or parsed JSON. The writer hears log calls without being
 * passed to them, so log::Info and its siblings land in the trace while it is open. SetFrame
 * stamps the lines that follow, PublishState drops repeats, and Quit ends the output.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/trace.h"

namespace cs {
namespace {

using nlohmann::json;

// The test name keeps tests apart and the process id keeps test processes running at the same time
// from writing to one file.
std::string TracePath(std::string_view name) {
  return testing::TempDir() + "trace_test_" + std::string(name) + "_" + std::to_string(::getpid()) +
         ".jsonl";
}

std::string ReadFile(const std::string& path) {
  // Binary mode keeps the bytes as written, which the byte-for-byte comparison and the final
  // newline check rely on.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(path));
  // getline strips the newline, and a newline at the end of the file adds no empty last entry.
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

std::unique_ptr<TraceWriter> OpenOrFail(const std::string& path) {
  TraceResult opened = TraceWriter::Open(path);
  // EXPECT rather than ASSERT, since a fatal assertion returns void and cannot be used in a
  // function with a result. On failure the caller gets the null pointer.
  EXPECT_NE(opened.writer, nullptr) << opened.error;
  EXPECT_EQ(opened.error, "");
  return std::move(opened.writer);
}

// Every line must be a JSON object that starts with "frame" then "ev".
bool HasTracePrefix(const std::string& line) {
  // Checked on the raw text because nlohmann's default json type sorts its keys, so a parsed
  // object no longer shows which member came first.
  const std::string head = "{\"frame\":";
  if (line.compare(0, head.size(), head) != 0) return false;
  size_t i = head.size();
  if (i < line.size() && line[i] == '-') ++i;
  // Marks where the digits begin, so that the final test can demand at least one; a lone "-" is
  // refused.
  const size_t digits = i;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])))
    ++i;
  return i > digits && line.compare(i, 7, ",\"ev\":\"") == 0;
}

TEST(Trace, WritesTheDocumentedLineFormat) {
  const std::string path = TracePath("format");
  {
    // The inner block destroys the writer before the file is read. Until the first SetFrame, lines
    // carry frame 0.
    auto trace = OpenOrFail(path);
    log::Info("Init");
    StateFields state;
    // Members must appear in the order of these calls, not sorted by name.
    state.Int("level", 1).String("status", "DOING").Float("timeScale", 0.5).Bool("winShown", false);
    trace->PublishState(state);
    trace->SetFrame(3);
    trace->Analytics("level_start", {{"level", "1"}, {"mode", "normal"}});
    trace->Analytics("app_open", {});
    log::Warn("slow frame {}", 3);
    trace->SetFrame(5);
    log::Error("boom");
    trace->Quit();
  }
  const std::vector<std::string> expected = {
      R"({"frame":0,"ev":"log","level":"info","msg":"Init"})",
      R"({"frame":0,"ev":"state","level":1,"status":"DOING","timeScale":0.5,"winShown":false})",
      R"({"frame":3,"ev":"analytics","event":"level_start","params":{"level":"1","mode":"normal"}})",
      R"({"frame":3,"ev":"analytics","event":"app_open","params":{}})",
      R"({"frame":3,"ev":"log","level":"warn","msg":"slow frame 3"})",
      R"({"frame":5,"ev":"log","level":"error","msg":"boom"})",
      R"({"frame":5,"ev":"quit"})",
  };
  EXPECT_EQ(ReadLines(path), expected);
}

TEST(Trace, EscapesEveryStringIntoValidJson) {
  struct Case {
    std::string input;
    std::string decoded;  // what a JSON reader must get back
  };
  const std::string fffd = "\xEF\xBF\xBD";
  // A sequence that starts well but is cut short becomes one U+FFFD, while bytes that cannot start
  // or continue a valid sequence become one each. So E2 82 before 'z' gives one replacement and C0
  // AF gives two. The NUL case passes its length, 8, because construction from a plain literal
  // would stop at the NUL.
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"say \"hi\"", "say \"hi\""},
      {"back\\slash\\", "back\\slash\\"},
      {"line\nbreak\ttab\rret\bbs\fff", "line\nbreak\ttab\rret\bbs\fff"},
      {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
      {"\x01\x1f\x7f", "\x01\x1f\x7f"},
      {"caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80"},
      {"\xFF", fffd},
      {"\x80 lone continuation", fffd + " lone continuation"},
      {"a\xE2\x82", "a" + fffd},                        // truncated at the end
      {"\xE2\x82z", fffd + "z"},                        // truncated before ASCII
      {"\xC0\xAF", fffd + fffd},                        // overlong '/'
      {"\xED\xA0\x80", fffd + fffd + fffd},             // UTF-16 surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
      {"\xF0\x9F\x98", fffd},                           // truncated 4-byte sequence
      {"", ""},
  };
  const std::string path = TracePath("escape");
  {
    auto trace = OpenOrFail(path);
    for (const Case& c : cases) {
      // Each input goes through every place a string can appear: log message, state key and value,
      // event name, parameter key and value. Neighbouring cases decode differently, so no state is
      // dropped as a repeat and each case yields exactly three lines.
      log::Info(c.input);
      StateFields state;
      state.String(c.input, c.input);
      trace->PublishState(state);
      const AnalyticsParam param{c.input, c.input};
      trace->Analytics(c.input, std::span(&param, 1));
    }
  }
  const std::vector<std::string> lines = ReadLines(path);
  ASSERT_EQ(lines.size(), cases.size() * 3);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    json log, state, analytics;
    ASSERT_NO_THROW(log = json::parse(lines[3 * i])) << lines[3 * i];
    ASSERT_NO_THROW(state = json::parse(lines[3 * i + 1])) << lines[3 * i + 1];
    ASSERT_NO_THROW(analytics = json::parse(lines[3 * i + 2])) << lines[3 * i + 2];
    EXPECT_EQ(log["msg"], c.decoded) << i;
    EXPECT_EQ(state[c.decoded], c.decoded) << i;
    EXPECT_EQ(analytics["event"], c.decoded) << i;
    EXPECT_EQ(analytics["params"][c.decoded], c.decoded) << i;
  }
}

TEST(Trace, NumbersAreShortestRoundTripTextAndNonFiniteIsNull) {
  struct Case {
    double value;
    std::string text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // JSON has no notation for infinities or NaN, hence null. The sign of -0.0 is checked by the
  // text alone, as -0.0 == 0.0 when compared as numbers.
  const std::vector<Case> cases = {
      {0.5, "0.5"},  {1.0, "1"},        {0.1, "0.1"},          {1.0 / 3, "0.3333333333333333"},
      {-0.0, "-0"},  {1e300, "1e+300"}, {-2.5e-7, "-2.5e-07"}, {std::nan(""), "null"},
      {inf, "null"}, {-inf, "null"},
  };
  for (const Case& c : cases) {
    StateFields fields;
    fields.Float("v", c.value);
    EXPECT_EQ(fields.json(), "\"v\":" + c.text) << c.value;
    // json() holds the members without the enclosing braces, so they are added before parsing.
    const json parsed = json::parse("{" + std::string(fields.json()) + "}");
    if (std::isfinite(c.value)) {
      EXPECT_EQ(parsed["v"].get<double>(), c.value) << c.text;
    } else {
      EXPECT_TRUE(parsed["v"].is_null()) << c.text;
    }
  }
  StateFields ints;
  // Both limits must come out digit for digit; passing through a double would round the maximum up
  // to 9223372036854775808.
  ints.Int("min", std::numeric_limits<int64_t>::min())
      .Int("max", std::numeric_limits<int64_t>::max())
      .Bool("yes", true)
      .Bool("no", false);
  EXPECT_EQ(ints.json(),
            R"("min":-9223372036854775808,"max":9223372036854775807,"yes":true,"no":false)");
}

TEST(Trace, StateIsWrittenOnlyWhenItChanges) {
  const std::string path = TracePath("state");
  {
    auto trace = OpenOrFail(path);
    StateFields state;
    // One StateFields is cleared and refilled for every frame. The frame number is not part of the
    // comparison, so frames 2, 4 and 7 write nothing although their number is new.
    auto publish = [&](int64_t frame, int64_t shots, std::string_view status) {
      trace->SetFrame(frame);
      state.Clear();
      state.Int("currentShoot", shots).String("status", status);
      trace->PublishState(state);
    };
    trace->PublishState(StateFields());  // the first state is written even when empty
    publish(1, 0, "DOING");
    publish(2, 0, "DOING");
    publish(3, 1, "DOING");
    publish(4, 1, "DOING");
    publish(5, 1, "DONE");
    publish(6, 0, "DOING");  // back to an earlier state is still a change
    publish(7, 0, "DOING");
  }
  const std::vector<std::string> expected = {
      R"({"frame":0,"ev":"state"})",
      R"({"frame":1,"ev":"state","currentShoot":0,"status":"DOING"})",
      R"({"frame":3,"ev":"state","currentShoot":1,"status":"DOING"})",
      R"({"frame":5,"ev":"state","currentShoot":1,"status":"DONE"})",
      R"({"frame":6,"ev":"state","currentShoot":0,"status":"DOING"})",
  };
  EXPECT_EQ(ReadLines(path), expected);
}

TEST(Trace, QuitIsTheLastLineAndNothingFollowsIt) {
  const std::string path = TracePath("quit");
  auto trace = OpenOrFail(path);
  log::Info("before quit");
  trace->Quit();
  log::Info("after quit");
  StateFields state;
  state.Int("x", 1);
  trace->PublishState(state);
  trace->Analytics("late", {});
  trace->Quit();
  // Destroys the writer before the file is read. Nothing may be added at this point either, since
  // the quit line has been written.
  trace.reset();
  const std::vector<std::string> expected = {
      R"({"frame":0,"ev":"log","level":"info","msg":"before quit"})",
      R"({"frame":0,"ev":"quit"})",
  };
  EXPECT_EQ(ReadLines(path), expected);
  EXPECT_EQ(ReadFile(path).back(), '\n');
}

TEST(Trace, ClosingWithoutQuitLeavesNoQuitLineAndStopsListening) {
  const std::string path = TracePath("noquit");
  {
    auto trace = OpenOrFail(path);
    log::Info("kept");
  }
  log::Info("after the writer is gone");  // must not reach the destroyed writer
  const std::vector<std::string> expected = {
      R"({"frame":0,"ev":"log","level":"info","msg":"kept"})"};
  EXPECT_EQ(ReadLines(path), expected);
}

TEST(Trace, LogLinesCarryTheFrameSetAtTheTimeEvenFromOtherThreads) {
  const std::string path = TracePath("frames");
  {
    auto trace = OpenOrFail(path);
    trace->SetFrame(41);
    log::Info("main");
    trace->SetFrame(42);
    // Joined at once, so the worker's line falls between the two SetFrame calls and must carry 42.
    std::thread([] { log::Info("worker"); }).join();
    trace->SetFrame(43);
    log::Info("main again");
  }
  const std::vector<std::string> lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 3u);
  const std::pair<int64_t, std::string> expected[] = {
      {41, "main"}, {42, "worker"}, {43, "main again"}};
  for (size_t i = 0; i < lines.size(); ++i) {
    const json line = json::parse(lines[i]);
    EXPECT_EQ(line["frame"], expected[i].first);
    EXPECT_EQ(line["msg"], expected[i].second);
  }
}

TEST(Trace, ConcurrentLinesStayWholeAndParseable) {
  constexpr int kThreads = 4, kLines = 400, kFrames = 300;
  const std::string path = TracePath("threads");
  {
    auto trace = OpenOrFail(path);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t] {
        const std::string padding(100, static_cast<char>('a' + t));
        // The quotes around the padding force escaping, so the test also covers lines whose text
        // changes on the way to the file.
        for (int i = 0; i < kLines; ++i)
          log::Warn("t{} i{} \"{}\"", t, i, padding);
      });
    }
    StateFields state;
    for (int f = 0; f < kFrames; ++f) {
      // The frame moves while workers log, so the frame on a log line is not predictable and only
      // its shape is checked below.
      trace->SetFrame(f);
      state.Clear();
      state.Int("f", f);
      trace->PublishState(state);
    }
    // Workers must finish before Quit, because lines logged after it are dropped and the count
    // would fall short.
    for (std::thread& thread : threads)
      thread.join();
    trace->Quit();
  }

  const std::vector<std::string> lines = ReadLines(path);
  // 4 * 400 log lines, 300 states and one quit line: 1901.
  ASSERT_EQ(lines.size(), size_t{kThreads * kLines + kFrames + 1});
  std::vector<int> nextLine(kThreads, 0);
  int nextFrame = 0;
  for (const std::string& text : lines) {
    ASSERT_TRUE(HasTracePrefix(text)) << text;
    json line;
    ASSERT_NO_THROW(line = json::parse(text)) << text;
    const std::string ev = line["ev"];
    if (ev == "state") {
      // Every state differs from the one before, so none is dropped and f must count up from 0
      // without a gap.
      EXPECT_EQ(line["f"], nextFrame++);
    } else if (ev == "log") {
      int t = -1, i = -1;
      const std::string msg = line["msg"];
      // Reads only the two numbers at the front; the padding is searched for with its quotes
      // below.
      ASSERT_EQ(std::sscanf(msg.c_str(), "t%d i%d", &t, &i), 2) << msg;
      ASSERT_TRUE(t >= 0 && t < kThreads) << msg;
      EXPECT_EQ(i, nextLine[t]++) << msg;
      EXPECT_NE(msg.find("\"" + std::string(100, static_cast<char>('a' + t)) + "\""),
                std::string::npos)
          << msg;
    }
  }
  EXPECT_EQ(json::parse(lines.back())["ev"], "quit");
}

// Uses only the frame number as input, with no clock or random source, so two runs must write the
// same bytes. Logs fall on frames 0, 7, 14, 21 and 28, and the state changes at 0, 10 and 20; with
// one event and the quit line that makes ten lines.
void PlayScriptedSession(const std::string& path) {
  auto trace = OpenOrFail(path);
  StateFields state;
  for (int64_t frame = 0; frame < 30; ++frame) {
    trace->SetFrame(frame);
    if (frame % 7 == 0) log::Info("tick {} at {:.3f}", frame, frame / 60.0);
    state.Clear();
    state.Int("currentShoot", frame / 10)
        .Float("timeScale", frame < 20 ? 1.0 : 0.2)
        .String("hud", "NORMAL_BATTLE");
    trace->PublishState(state);
    if (frame == 25) trace->Analytics("level_complete", {{"level", "3"}, {"stars", "2"}});
  }
  trace->Quit();
}

TEST(Trace, SameSessionGivesByteIdenticalFiles) {
  const std::string first = TracePath("determinism_a"), second = TracePath("determinism_b");
  PlayScriptedSession(first);
  PlayScriptedSession(second);
  const std::string a = ReadFile(first);
  // Two empty files would compare equal, so this guards the comparison that follows.
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, ReadFile(second));
}

TEST(Trace, OpenReportsUnwritablePaths) {
  // One path lies in a missing directory and the other is a directory itself; the reasons expected
  // are the system's own error texts.
  const std::pair<std::string, std::string> cases[] = {
      {testing::TempDir() + "no-such-dir/trace.jsonl", "No such file or directory"},
      {testing::TempDir(), "Is a directory"},
  };
  for (const auto& [path, reason] : cases) {
    const TraceResult opened = TraceWriter::Open(path);
    EXPECT_EQ(opened.writer, nullptr) << path;
    EXPECT_EQ(opened.error, path + ": cannot write trace: " + reason);
  }
}

TEST(Trace, WriteFailureIsRememberedAndNotLogged) {
  // On Linux this device opens normally but fails every write with "No space left on device".
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "needs /dev/full";
  LogCapture capture;
  auto trace = OpenOrFail("/dev/full");
  ASSERT_NE(trace, nullptr);
  // Opening succeeds; the failure can only show once something is written.
  EXPECT_FALSE(trace->failed());
  EXPECT_EQ(trace->error(), "");
  log::Info("does not fit");
  // Already true after a single short line, so the line must have been pushed out to the device
  // before Info returned, not held in a buffer.
  EXPECT_TRUE(trace->failed());
  EXPECT_EQ(trace->error(), "/dev/full: cannot write trace: No space left on device");
  StateFields state;
  state.Int("x", 1);
  // These calls must neither crash nor replace the stored error.
  trace->PublishState(state);
  trace->Analytics("e", {});
  trace->Quit();
  EXPECT_TRUE(trace->failed());
  EXPECT_EQ(trace->error(), "/dev/full: cannot write trace: No space left on device")
      << "the first failure is the one kept";
  // Had the writer reported its failure through the log, the capture would hold a second line.
  const std::vector<LogLine> expected = {{LogLevel::kInfo, "does not fit"}};
  EXPECT_EQ(capture.lines(), expected);
}

}  // namespace
}  // namespace cs
