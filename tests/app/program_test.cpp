// The curveshot program end to end: options, refusals, determinism, record and replay, quit.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/options.h"
#include "engine/core/text_file.h"
#include "tests/app/program_fixture.h"

#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace cs::app {
namespace {

// Polls `ready` every millisecond until it holds or a minute has passed: the program's start
// (loading the content) takes a few seconds under the sanitizers on a busy machine, and a wait
// that gives up early sends its signal at the wrong moment.
template <class F>
void WaitUntil(F ready) {
  // The steady clock is unaffected by changes to the system time. Running out of time isn't
  // reported to the caller: the function simply returns, and the caller's later checks on the exit
  // status and the trace have to catch it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!ready() && std::chrono::steady_clock::now() < deadline)
    ::usleep(1000);
}

// A fresh folder per test, removed afterwards.
using ProgramTest = ProgramFixture;

// Each line is a frame number, a command and, for touches, a position given as fractions of the
// screen. Frame numbers must not go down from line to line. The last event is on frame 41, so the
// runs of 50, 60 and 90 frames that use this script all play it to the end.
const char* kScript =
    "# a press and release that starts the level, background, then a short aim and a throw\n"
    "5 down 0.5 0.8\n"
    "9 move 0.61 0.8\n"
    "14 move 0.7333333 0.79\n"
    "20 up\n"
    "30 background\n"
    "40 down 0.25 0.5\n"
    "41 up\n";

// Calls ParseOptions inside the test process, so no program is started and no file is touched. A
// refusal is exit code 2 with a message that holds no line break.
TEST(Options, RefusesBadCommandLinesWithOneLine) {
  struct Case {
    std::vector<const char*> args;
    // Matched as a part of the message, so a case may give just the option's name or the quoted
    // value when another case already pins the full wording.
    const char* message;
  };
  // Several cases sit right on a limit: 600 + 360 takes up all 960 pixels of the height, and
  // 18446744073709551616 is 2^64, one more than the largest seed that fits in 64 bits.
  const std::vector<Case> cases = {
      {{"--frames", "-3"}, "--frames: must be a whole number >= 0, got '-3'"},
      {{"--frames"}, "--frames"},
      {{"--hover"}, "--hover"},
      {{"--dump", "d.jsonl"}, "--dump requires --dump-at"},
      {{"--dump-at", "3"}, "--dump-at requires --dump"},
      {{"--analytics", "maybe"}, "--analytics"},
      {{"--width", "0"}, "--width"},
      {{"--headless", "--screenshot", "s.png", "--screenshot-frame", "1"}, "needs rendering"},
      // Not "use the default": that would play, and save, the user's own progress.
      {{"--data-dir", ""}, "--data-dir: must name a directory, got an empty value"},
      {{"--data-dir="}, "--data-dir"},
      {{"--safe-area", "96"}, "must be TOP,BOTTOM in whole pixels >= 0 (e.g. 96,48), got '96'"},
      {{"--safe-area", "96,-4"}, "got '96,-4'"},
      {{"--safe-area", "96,48,0"}, "got '96,48,0'"},
      {{"--safe-area", "600,360"}, "leaves nothing of a screen 960 pixels high"},
      {{"--quality", "Ultra"},
       "--quality: must be auto or one of High, Medium, Low, Fixed2048, got 'Ultra'"},
      {{"--quality", "high"}, "got 'high'"},  // the names are exact
      {{"--frame-budget", "0"}, "--frame-budget: must be a number of milliseconds > 0, got '0'"},
      {{"--frame-budget", "-5"}, "got '-5'"},
      {{"--frame-budget", "16ms"}, "got '16ms'"},
      {{"--levels", ""}, "--levels: must name a file, got an empty value"},
      // Two seeds that read alike would play the same run.
      {{"--seed", ""}, "--seed: must be a whole number from 0 to 18446744073709551615, got ''"},
      {{"--seed", "18446744073709551616"}, "got '18446744073709551616'"},
      {{"--seed", "-1"}, "got '-1'"},
      {{"--dump", "d", "--dump-at", "1,,2"},
       "--dump-at: must be frame numbers >= 0 separated by commas (e.g. 10,20), got '1,,2'"},
      {{"--dump", "d", "--dump-at", ",1"}, "got ',1'"},
      {{"--dump", "d", "--dump-at", "1,"}, "got '1,'"},
  };
  for (const Case& c : cases) {
    // The parser gets the arguments as main would, with the program's name in front.
    std::vector<const char*> argv = {"curveshot"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ParseResult r = ParseOptions(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(r.exitCode, 2) << c.message;
    EXPECT_THAT(r.message, ::testing::HasSubstr(c.message));
    EXPECT_EQ(r.message.find('\n'), std::string::npos) << "one line: " << r.message;
  }
}

TEST(Options, ReadsEveryOption) {
  const char* argv[] = {"curveshot",
                        "--headless",
                        "--frames",
                        "7",
                        "--seed",
                        "42",
                        "--level",
                        "3",
                        "--dump",
                        "d",
                        "--dump-at",
                        "1,5,9",
                        "--width",
                        "300",
                        "--height",
                        "600",
                        "--analytics",
                        "fail",
                        "--safe-area",
                        "40,24",
                        "--quality",
                        "Low",
                        "--frame-budget",
                        "33.5",
                        "--inspector",
                        "--levels",
                        "a.json,tests/b.json"};
  const ParseResult r = ParseOptions(static_cast<int>(std::size(argv)), argv);
  // An exit code of -1 means that parsing gives no reason to stop and the run may go ahead. Any
  // other value makes the checks on the options below pointless, hence the assert.
  ASSERT_EQ(r.exitCode, -1) << r.message;
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(r.options.frames, 7);
  EXPECT_EQ(r.options.seed, 42u);
  EXPECT_EQ(r.options.level, 3);
  // The extra parentheses keep the commas inside the braces from being read as separate arguments
  // of the macro.
  EXPECT_EQ(r.options.dumpAt, (std::vector<int64_t>{1, 5, 9}));
  EXPECT_EQ(r.options.width, 300);
  EXPECT_EQ(r.options.analytics, "fail");
  EXPECT_EQ(r.options.safeAreaTop, 40);
  EXPECT_EQ(r.options.safeAreaBottom, 24);
  EXPECT_EQ(r.options.quality, "Low");
  // Exact comparison works here because 33.5 has an exact binary form, as does the default of 20
  // checked further down.
  EXPECT_EQ(r.options.frameBudget, 33.5f);
  EXPECT_TRUE(r.options.inspector);
  EXPECT_EQ(r.options.levels, (std::vector<std::string>{"a.json", "tests/b.json"}));
  EXPECT_TRUE(r.options.fixedClock());

  // qualityTier works out the tier from more than one option: nothing given means auto, a scripted
  // run without --quality gets High, and an explicit auto stays auto even with a script. The
  // options must therefore tell "not given" apart from "auto".
  const char* none[] = {"curveshot"};
  const ParseResult defaults = ParseOptions(1, none);
  EXPECT_EQ(defaults.options.qualityTier(), "auto");
  const char* scripted[] = {"curveshot", "--input", "s.txt"};
  EXPECT_EQ(ParseOptions(3, scripted).options.qualityTier(), "High") << "pictures that repeat";
  const char* asked[] = {"curveshot", "--input", "s.txt", "--quality", "auto"};
  EXPECT_EQ(ParseOptions(5, asked).options.qualityTier(), "auto");
  EXPECT_EQ(defaults.options.frameBudget, 20.0f);
  EXPECT_FALSE(defaults.options.inspector);
}

// Several cases pair a usable --trace with a second path that fails. They show that all the paths
// are checked before the run leaves an output behind, whichever option is the bad one.
TEST_F(ProgramTest, RefusesUnusablePathsBeforeAnyFrameAndWritesNothing) {
  WriteFile(Path("bad.txt"), "1 down 0.5 0.5\n7 hover\n");
  WriteFile(Path("far.txt"), "1 down 1.5 0.5\n");
  WriteFile(Path("late.txt"), "9 down 0.5 0.5\n3 up\n");
  WriteFile(Path("afile"), "x");
  fs::create_directories(Path("adir"));
  WriteFile(Path("big.txt"), "");
  // 16u << 20 is 16777216 bytes, so the file is one byte over the limit. Resizing gives it that
  // length without the test having to write the content.
  fs::resize_file(Path("big.txt"), (16u << 20) + 1);
  // Ten million characters stay under the 16 MiB limit, so this file passes the size check and
  // reaches the script parser. The parser must then cut the unknown word to 40 characters and an
  // ellipsis instead of repeating it whole.
  WriteFile(Path("token.txt"), "1 " + std::string(10'000'000, 'x') + "\n");
  struct Case {
    std::string args;
    std::string message;
  };
  // The last case asks for a folder below "afile", which is a regular file, so the data directory
  // cannot be created.
  const std::vector<Case> cases = {
      {"--input bad.txt", "bad.txt:2: unknown command 'hover'"},
      {"--input /dev/zero", "/dev/zero: cannot read: a character device, not a regular file"},
      {"--input adir", "adir: cannot read: Is a directory"},
      {"--input big.txt", "big.txt: cannot read: larger than 16 MiB, the limit of an input script"},
      {"--input token.txt",
       "token.txt:1: unknown command '" + std::string(40, 'x') + "\xE2\x80\xA6'"},
      {"--input far.txt", "far.txt:1: x 1.5 is outside 0..1"},
      {"--input late.txt", "late.txt:2: frame 3 is smaller"},
      {"--input missing.txt", "missing.txt: cannot read"},
      {"--trace no/such/dir/t.jsonl", "no/such/dir/t.jsonl: cannot write trace"},
      {"--trace t.jsonl --dump no/such/d.jsonl --dump-at 1", "no/such/d.jsonl: cannot write dump"},
      {"--trace t.jsonl --record no/such/r.txt", "no/such/r.txt: cannot write"},
      {"--trace t.jsonl --data-dir afile/sub", "data directory 'afile/sub'"},
  };
  for (const Case& c : cases) {
    // Cases that don't test the data directory get one inside the test's folder, which keeps the
    // run away from the default save location.
    const std::string dataDir =
        c.args.find("--data-dir") == std::string::npos ? "--data-dir data " : "";
    const RunResult r = Run("--headless --frames 5 " + dataDir + c.args);

    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_THAT(r.err, ::testing::HasSubstr(c.message)) << c.args;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err.substr(0, 200);
    EXPECT_LT(r.err.size(), 200u) << "a short line: " << r.err.substr(0, 200);
    // The cases share one folder and nothing is cleaned between them, so a trace left by any
    // earlier case would show up here too.
    EXPECT_FALSE(fs::exists(Path("t.jsonl"))) << "a refused start leaves no trace: " << c.args;
  }
}

// Both runs use the same data folder, so the second starts from the save the first one left. The
// outputs must match all the same, which holds here because the progress is still at level index
// 0.
TEST_F(ProgramTest, SameOptionsAndScriptGiveByteIdenticalTraces) {
  WriteFile(Path("in.txt"), kScript);
  const std::string common = "--headless --frames 90 --seed 7 --data-dir data --input in.txt ";
  ASSERT_EQ(Run(common + "--trace a.jsonl --dump da.jsonl --dump-at 10,35").status, 0);
  ASSERT_EQ(Run(common + "--trace b.jsonl --dump db.jsonl --dump-at 10,35").status, 0);
  const std::string a = ReadFile(Path("a.jsonl"));
  // The comparison is byte for byte, so anything that differs between two runs, such as a time of
  // day or a process id, would break it if it were written to the trace.
  EXPECT_EQ(a, ReadFile(Path("b.jsonl")));
  EXPECT_EQ(ReadFile(Path("da.jsonl")), ReadFile(Path("db.jsonl")));

  // The trace is JSON Lines, every line has frame and ev, and quit comes last.
  std::istringstream lines(a);
  std::string line, last;
  int states = 0;
  while (std::getline(lines, line)) {
    const auto j = nlohmann::json::parse(line);
    ASSERT_TRUE(j.contains("frame") && j.contains("ev")) << line;
    if (j["ev"] == "state") ++states;
    last = line;
  }
  // The quit line carries the frame limit itself: --frames 90 ends with frame 90.
  EXPECT_EQ(last, R"({"frame":90,"ev":"quit"})");
  EXPECT_GE(states, 4) << "state lines on start, aim and time-scale changes";
  EXPECT_THAT(a, ::testing::HasSubstr(R"("timeScale":0.5)"));
  EXPECT_THAT(a, ::testing::HasSubstr(R"("msg":"Progress saved at level index 0")"))
      << "going to the background saves";
}

// The recorder writes the same format that --input reads, so the recording goes straight back in
// as a script. Both runs need the same number of frames, because the trace's quit line holds the
// frame number.
TEST_F(ProgramTest, ARecordedSessionReplaysToTheSameTrace) {
  WriteFile(Path("in.txt"), kScript);
  const std::string common = "--headless --frames 60 --data-dir data ";
  // The scripted touches pass through the recorder exactly as live device touches do.
  ASSERT_EQ(Run(common + "--input in.txt --record rec.txt --trace live.jsonl").status, 0);
  ASSERT_EQ(Run(common + "--input rec.txt --trace replay.jsonl").status, 0);
  EXPECT_EQ(ReadFile(Path("live.jsonl")), ReadFile(Path("replay.jsonl")));
  const std::string rec = ReadFile(Path("rec.txt"));
  // The recording must hold more than touches: without the background event the replay would miss
  // the save it causes, and the traces would differ.
  EXPECT_THAT(rec, ::testing::HasSubstr("background"));
  // No seed is given on the command line, so the recording notes the one the run used by default.
  // The replay above gives none either and gets the same.
  EXPECT_THAT(rec, ::testing::HasSubstr("--seed 1"));
}

TEST_F(ProgramTest, AWindowedRecordingReplaysHeadlessToTheSameTrace) {
  WriteFile(Path("in.txt"), kScript);
  // The window renders (offscreen) and the recorder sits between the touches and the game, as
  // in a session played by hand; the replay skips rendering altogether.
  ASSERT_EQ(Run("--frames 50 --data-dir data --input in.txt --record rec.txt --trace w.jsonl",
                "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0")
                .status,
            0);
  // This run sets no SDL variables, since a headless run needs no video driver, and the trace must
  // not show which of the two ways was used.
  ASSERT_EQ(Run("--headless --frames 50 --data-dir data --input rec.txt --trace h.jsonl").status,
            0);
  EXPECT_EQ(ReadFile(Path("w.jsonl")), ReadFile(Path("h.jsonl")));
}

// The search moves on by one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// No run here has a --frames limit, so the scripted quit or the signal is what ends it. If a stop
// were ignored, the test would hang and not fail.
TEST_F(ProgramTest, QuitEndsCleanlyAndRunsQuitHooksOnce) {
  WriteFile(Path("quit.txt"), "12 quit\n");
  ASSERT_EQ(Run("--headless --data-dir data --input quit.txt --trace q.jsonl").status, 0);
  const std::string q = ReadFile(Path("q.jsonl"));
  EXPECT_THAT(q, ::testing::EndsWith("{\"frame\":12,\"ev\":\"quit\"}\n"));

  EXPECT_EQ(CountOf(q, "Progress saved"), 1u) << "quit hooks run exactly once";

  // A stop signal to a run without a frame limit: an interrupt, a kill, and the terminal closed
  // under the game (a hang-up) each end it as a quit does, with the progress saved.
  for (const auto& [name, signal] :
       {std::pair{"SIGINT", SIGINT}, std::pair{"SIGTERM", SIGTERM}, std::pair{"SIGHUP", SIGHUP}}) {
    // Each signal gets a trace file of its own. With a shared name, the wait below could be
    // satisfied by the previous run's trace and the signal would be sent too early.
    SCOPED_TRACE(name);
    const fs::path trace = Path(std::string(name) + ".jsonl");
    // The program is started with fork and exec and not through Run, because the test needs its
    // process id to send the signal and Run returns only after the program has ended.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::setenv("CURVESHOT_LOG_QUIET", "1", 1);
      ::execl(CURVESHOT_BINARY, CURVESHOT_BINARY, "--headless", "--data-dir", Path("data").c_str(),
              "--trace", trace.c_str(), static_cast<char*>(nullptr));
      // Reached only if execl fails. _exit skips the exit handlers and buffered output the child
      // copied from the test process, and the parent then sees status 127 where it expects 0.
      _exit(127);
    }
    // Wait until the program is running frames, then stop it.
    WaitUntil([&] { return ReadFile(trace).find("\"state\"") != std::string::npos; });
    ::kill(pid, signal);
    // waitpid fills in the raw status. A program that died of the signal fails WIFEXITED, while
    // one that caught it and left through its normal exit passes with status 0.
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    ASSERT_TRUE(WIFEXITED(raw)) << "killed by signal " << WTERMSIG(raw);
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    const std::string t = ReadFile(trace);
    EXPECT_EQ(CountOf(t, "Progress saved"), 1u) << "quit hooks run exactly once";
    // The frame number is left out of the comparison because it depends on when the signal
    // arrived.
    EXPECT_THAT(t, ::testing::EndsWith("\"ev\":\"quit\"}\n"));
  }
}

TEST_F(ProgramTest, AStopBeforeTheFirstFrameEndsCleanly) {
  ::setenv("CURVESHOT_LOG_QUIET", "1", 1);
  const fs::path trace = Path("t.jsonl");
  struct Case {
    const char* name;
    // The signal is sent the moment the process exists, blocked until the program is ready
    // for it, as a launcher that must not lose it does; otherwise it is sent as soon as the
    // program has opened its trace, while it builds its world or plays its first frames.
    bool sentAtOnce;
  };
  for (const Case c : {Case{"at once", true}, Case{"once the trace is open", false}}) {
    SCOPED_TRACE(c.name);
    // Both cases rely on a clean start: the first checks that neither the trace nor the data
    // folder appears, and the second takes the existence of the trace as its sign to send the
    // signal.
    fs::remove_all(Path("data"));
    fs::remove(trace);
    // A blocked signal stays pending, and the set of blocked signals is kept across both fork and
    // exec. So the SIGTERM waits in the new program until that program unblocks it, instead of
    // ending the process during start-up.
    sigset_t term, old;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    // Blocked before the fork, so the child cannot take the signal before it has exec'ed.
    if (c.sentAtOnce) ::pthread_sigmask(SIG_BLOCK, &term, &old);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::execl(CURVESHOT_BINARY, CURVESHOT_BINARY, "--headless", "--frames", "600", "--data-dir",
              Path("data").c_str(), "--trace", trace.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Only the parent gets here, so its own mask is restored while the child keeps SIGTERM
    // blocked. "old" is filled in only when the signal was blocked above, hence the same
    // condition.
    if (c.sentAtOnce) ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (!c.sentAtOnce) WaitUntil([&] { return fs::exists(trace); });
    ::kill(pid, SIGTERM);
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    ASSERT_TRUE(WIFEXITED(raw)) << "killed by signal " << WTERMSIG(raw);
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    // The signal was pending from the start, so the program must leave with status 0 before
    // creating any file. There is no trace to read, and the checks below are skipped.
    if (c.sentAtOnce) {
      EXPECT_FALSE(fs::exists(trace)) << "stopped before anything was written";
      EXPECT_FALSE(fs::exists(Path("data")));
      continue;
    }
    // Parsing throws on a line that is cut short, so this also checks that the stop left only
    // whole lines.
    const std::vector<nlohmann::json> lines = ReadJsonLines(trace);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["ev"], "quit");
    // A run that reached its own limit would end with a quit line for frame 600, so a smaller
    // number shows that the signal ended it.
    EXPECT_LT(lines.back()["frame"], 600) << "the stop ended the run";
    EXPECT_THAT(ReadFile(trace), ::testing::HasSubstr("Progress saved")) << "the quit hooks ran";
  }
}

// A content file that is not a plain file of sensible size is refused at once, naming it: a FIFO
// once hung start-up waiting for a writer, and a link to /dev/zero was read until memory ran out.
TEST_F(ProgramTest, AContentFileThatIsNotAPlainFileIsRefusedWithoutWaiting) {
  // The cases replace files, so they work on a copy of the content and leave the source tree
  // alone.
  fs::copy(fs::path(CURVESHOT_SOURCE_DIR) / "content", Path("c"), fs::copy_options::recursive);
  struct Case {
    std::string file;  // in the content folder
    // Puts the unusual file at the given path, which must be free by then. An ASSERT inside one of
    // these functions leaves only that function, not the test.
    std::function<void(const fs::path&)> make;
    std::string message;  // the first line after "curveshot: "
  };
  const std::string boss = "templates/opponents/boss.json";
  const std::vector<Case> cases = {
      {boss, [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       boss + ": /: cannot read: a pipe, not a regular file"},
      {boss, [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       boss + ": /: cannot read: a character device, not a regular file"},
      {boss, [](const fs::path& p) { fs::create_directory(p); },
       boss + ": /: cannot read: Is a directory"},
      {boss,
       [](const fs::path& p) {
         // Grown from a small piece of valid JSON to one byte over the limit, so the refusal has
         // to come from the size.
         WriteFile(p, "{}");
         fs::resize_file(p, kMaxContentFileBytes + 1);
       },
       boss + ": /: cannot read: larger than 16 MiB, the limit of a content file"},
      {"scenes.json", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       Path("c/scenes.json").string() + ": /: cannot read the scene list: a pipe, not a regular "
                                        "file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const fs::path file = Path("c") / c.file;
    const std::string original = ReadFile(fs::path(CURVESHOT_SOURCE_DIR) / "content" / c.file);
    // mkfifo, create_symlink and create_directory all fail on a name that is taken, so the real
    // file has to go first.
    fs::remove(file);
    c.make(file);
    const RunResult r =
        Run("--headless --frames 3 --data-dir data --content " + Path("c").string());
    EXPECT_EQ(r.status, 2);
    // Only the first line is compared, so the program may print further lines after it.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "curveshot: " + c.message);
    // The replacement must be removed before the original is written back, or the write would go
    // into the pipe or through the link to the device. remove_all handles the directory case and
    // removes a link without following it.
    fs::remove_all(file);
    WriteFile(file, original);
  }
}

// Empties the level list in a copy of the shipped content. The out-of-range case runs on the
// default content, so its expected message follows the number of levels counted here.
TEST_F(ProgramTest, RefusesAGameWithoutLevelsAndALevelOutOfRange) {
  fs::copy(fs::path(CURVESHOT_SOURCE_DIR) / "content", Path("empty"), fs::copy_options::recursive);
  const fs::path scenePath = Path("empty/scenes/game.json");
  nlohmann::json scene = nlohmann::json::parse(ReadFile(scenePath));
  size_t shipped = 0;  // levels of the shipped game
  int managers = 0;
  for (nlohmann::json& object : scene["objects"]) {
    // On a non-const JSON object, operator[] adds a missing key as null. Skipping objects without
    // components keeps the copy unchanged apart from the level list.
    if (!object.contains("components")) continue;
    for (nlohmann::json& component : object["components"]) {
      if (component["type"] != "GameManager") continue;
      ++managers;
      // The count has to be taken before the next line empties the list.
      shipped = component["fields"]["m_Levels"].size();
      component["fields"]["m_Levels"] = nlohmann::json::array();
    }
  }
  // With more than one manager, "shipped" would hold the count of the last one found and the
  // expected range would be unreliable.
  ASSERT_EQ(managers, 1);
  ASSERT_GT(shipped, 0u);
  WriteFile(scenePath, scene.dump(2));

  const std::string empty =
      "scenes/game.json: m_Levels of 'Game' (GameManager) is empty; list at least one level "
      "template there";
  struct Case {
    std::string args;
    std::string message;
  };
  // The second case asks for level 0, which an empty game doesn't have either: the empty list must
  // be reported, not the level out of range.
  const std::vector<Case> cases = {
      {"--content empty", empty},
      {"--content empty --level 0", empty},
      {"--level 99", "--level 99: the game has levels 0 to " + std::to_string(shipped - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const RunResult r =
        Run("--headless --frames 3 --data-dir data --trace t.jsonl --dump d.jsonl --dump-at 1 " +
            c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "curveshot: " + c.message + "\n");
    EXPECT_FALSE(fs::exists(Path("t.jsonl"))) << "a refused start leaves no output";
    EXPECT_FALSE(fs::exists(Path("d.jsonl")));
  }
}

// --levels: a benchmark's stage (or any level templates) instead of the authored campaign.
TEST_F(ProgramTest, PlaysTheLevelsGivenInsteadOfTheCampaign) {
  // The level templates are copied into the content folder because --levels names them by paths
  // relative to it.
  fs::copy(fs::path(CURVESHOT_SOURCE_DIR) / "content", Path("c"), fs::copy_options::recursive);
  fs::copy(fs::path(CURVESHOT_SOURCE_DIR) / "tests/content/game_levels/levels_test",
           Path("c/levels_test"), fs::copy_options::recursive);
  // Reads the trace of the latest run, so it must be called before the next run overwrites the
  // file. Without a state line it returns null, and the lookups on the const results below then
  // throw.
  auto firstState = [this] {
    for (const nlohmann::json& line : ReadJsonLines(Path("t.jsonl")))
      if (line["ev"] == "state") return line;
    return nlohmann::json();
  };
  const std::string common = "--headless --frames 3 --data-dir data --content c --trace t.jsonl ";
  ASSERT_EQ(Run(common).status, 0);
  const nlohmann::json campaign = firstState();
  ASSERT_EQ(
      Run(common + "--levels levels_test/busy_stage.json,levels_test/quiet.json --level 1").status,
      0);
  const nlohmann::json quiet = firstState();
  ASSERT_EQ(Run(common + "--levels levels_test/busy_stage.json").status, 0);
  const nlohmann::json busy = firstState();
  // The run before this one started at level 1 in the same data folder, yet a list with a single
  // level must start at index 0.
  EXPECT_EQ(busy["levelIndex"], 0);
  EXPECT_EQ(busy["totalEnemy"], 10) << "the busy stage's ten runners";
  EXPECT_NE(busy["totalEnemy"], campaign["totalEnemy"]);
  EXPECT_EQ(quiet["levelIndex"], 1);
  EXPECT_NE(quiet["totalEnemy"], busy["totalEnemy"]);

  struct Case {
    std::string args;
    std::string message;
  };
  // The second case shows that the range follows the given list: one level means that 0 is the
  // only valid index.
  const std::vector<Case> cases = {
      {"--levels levels_test/nope.json", "--levels: levels_test/nope.json"},
      {"--levels levels_test/busy_stage.json --level 1", "--level 1: the game has levels 0 to 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // The successful runs above left this file behind, so without the removal the check for a
    // refused start would fail.
    fs::remove(Path("t.jsonl"));
    const RunResult r = Run(common + c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err, ::testing::StartsWith("curveshot: " + c.message));
    EXPECT_FALSE(fs::exists(Path("t.jsonl"))) << "a refused start leaves no output";
  }
}

TEST_F(ProgramTest, PlaysAnotherContentFolderAndRefusesBrokenContent) {
  const std::string other = std::string(CURVESHOT_SOURCE_DIR) + "/tests/content/spinner";
  ASSERT_EQ(Run("--headless --frames 3 --data-dir data --content '" + other +
                "' --dump d.jsonl --dump-at 2")
                .status,
            0);
  EXPECT_THAT(ReadFile(Path("d.jsonl")), ::testing::HasSubstr("\"path\":\"Lone Spinner\""));

  fs::create_directories(Path("broken/scenes"));
  // The scene list is valid, so loading goes on to the scene. The fault lies there, and the
  // message must name the scene's file and the position inside it.
  WriteFile(Path("broken/scenes.json"), R"({"version": 1, "scenes": ["scenes/s.json"]})");
  WriteFile(Path("broken/scenes/s.json"),
            R"({"version": 1, "objects": [{"components": [{"type": "Laser"}]}]})");
  // A window's run loads the content while its window opens; it refuses the same way.
  for (const auto& [args, env] :
       {std::pair<std::string, std::string>{"--headless", ""},
        {"", "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0"}}) {
    SCOPED_TRACE(args.empty() ? "window" : args);
    const RunResult r =
        Run(args + " --frames 3 --data-dir fresh --content broken --trace t.jsonl", env);
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err, ::testing::HasSubstr(
                           "scenes/s.json: /objects/0/components/0/type: unknown component type "
                           "'Laser'"));
    EXPECT_FALSE(fs::exists(Path("t.jsonl")));
    EXPECT_FALSE(fs::exists(Path("fresh"))) << "nothing is written, not even the data folder";
  }
  // "data" exists by now as the save folder of the first run but holds no scene list, so the
  // refusal must name the missing scenes.json.
  const RunResult none = Run("--headless --frames 3 --data-dir data --content data");
  EXPECT_EQ(none.status, 2);
  EXPECT_THAT(none.err, ::testing::HasSubstr("scenes.json"));
}

// The picture is taken on frame 10 of 12, so the run goes on after the capture and must still end
// with status 0.
TEST_F(ProgramTest, OffscreenWindowRendersAScreenshot) {
  const RunResult r =
      Run("--frames 12 --data-dir data --screenshot shot.png --screenshot-frame 10 --trace w.jsonl",
          // Mesa's EGL driver is dlopen'ed and unloaded before LeakSanitizer reports, so its
          // one-off start-up allocations show as frames of an unknown module that no suppression
          // can name. Leak checks stay on for every other run of the program.
          "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string png = ReadFile(Path("shot.png"));
  // A PNG file starts with a signature of eight bytes, of which the second to the fourth spell
  // "PNG".
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST_F(ProgramTest, AScreenshotShowsTheSceneAndTheUiInTheirColours) {
  const std::string content = std::string(CURVESHOT_SOURCE_DIR) + "/tests/content/screenshot";
  const RunResult r =
      Run("--frames 3 --data-dir data --content '" + content +
              "' --screenshot shot.png --screenshot-frame 2",
          "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0");
  ASSERT_EQ(r.status, 0) << r.err;
  int w = 0, h = 0, channels = 0;
  // The final 3 asks for RGB whatever the file holds, so each pixel takes three bytes in the
  // lookups below. "channels" receives the file's own count and isn't used.
  unsigned char* pixels = stbi_load(Path("shot.png").c_str(), &w, &h, &channels, 3);
  ASSERT_NE(pixels, nullptr);
  // The sample points and the label's band are fixed for this size, which the program uses when no
  // --width or --height is given.
  ASSERT_EQ(w, 540);
  ASSERT_EQ(h, 960);
  // Rows run from the top, three bytes to a pixel. For x = 20 and y = 940 at a width of 540, the
  // offset is (940 * 540 + 20) * 3 = 1522860.
  auto at = [&](int x, int y) {
    const unsigned char* p = pixels + (static_cast<size_t>(y) * w + x) * 3;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // Each channel may be off by up to 40: {220, 30, 10} counts as red, while {210, 0, 0} misses by
  // 45 and does not.
  auto near = [](std::array<int, 3> got, std::array<int, 3> want) {
    for (int i = 0; i < 3; ++i)
      if (std::abs(got[i] - want[i]) > 40) return false;
    return true;
  };
  EXPECT_TRUE(near(at(w / 2, h / 2), {255, 0, 0})) << "the red box fills the centre";
  EXPECT_TRUE(near(at(20, h - 20), {0, 0, 255})) << "the clear colour around it";
  // The band covers 460 by 90 pixels, 41400 in all. Asking for more than 500 white ones needs
  // visible strokes without depending on the exact shape of the letters.
  int white = 0;  // the label's strokes, in the band it is laid out in
  for (int y = 20; y < 110; ++y)
    for (int x = 40; x < w - 40; ++x)
      if (near(at(x, y), {255, 255, 255})) ++white;
  EXPECT_GT(white, 500) << "the white text label shows at the top";
  stbi_image_free(pixels);
}

}  // namespace
}  // namespace cs::app
