/*
 * Checks input scripts from text to touch events: parsing, loading from disk and playback frame by
 * frame. ParseInputScript yields either events or one error that starts with the given name and a
 * line number; LoadInputScript does the same for a file and reports a failed read under its path.
 * ScriptedInput then feeds the parsed events into an Input as pixels of its screen size, while
 * background and quit come back to the caller through ScriptFrameActions.
 */
#include "engine/input/input_script.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input.h"

namespace cs {
namespace {

TEST(InputScriptTest, AcceptsCommentsBlankLinesTabsAndEveryCommand) {
  const std::string text =
      "# a recorded session\n"
      "\n"
      "0 down 0 1   # corners are in range\n"
      "\t0\tmove\t.5\t0.25\r\n"
      "   \n"
      "007 move 1e-1 1.0\n"
      "7 up\n"
      "9 background\n"
      "12 quit";  // no final line break
  const ScriptResult r = ParseInputScript(text, "input.txt");
  ASSERT_TRUE(r.ok()) << r.error;
  struct Expected {
    int64_t frame;
    ScriptCommand command;
    float x, y;
    int line;
  };
  // Commands without a position are expected to leave x and y at 0.
  const std::vector<Expected> expected = {
      {0, ScriptCommand::kDown, 0, 1, 3},       {0, ScriptCommand::kMove, 0.5f, 0.25f, 4},
      {7, ScriptCommand::kMove, 0.1f, 1, 6},    {7, ScriptCommand::kUp, 0, 0, 7},
      {9, ScriptCommand::kBackground, 0, 0, 8}, {12, ScriptCommand::kQuit, 0, 0, 9},
  };
  // Ends the test on a mismatch, because the loop below indexes the events by the expected count.
  ASSERT_EQ(r.script.events.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const ScriptEvent& e = r.script.events[i];
    EXPECT_EQ(e.frame, expected[i].frame) << "event " << i;
    EXPECT_EQ(e.command, expected[i].command) << "event " << i;
    EXPECT_FLOAT_EQ(e.x, expected[i].x) << "event " << i;
    EXPECT_FLOAT_EQ(e.y, expected[i].y) << "event " << i;
    EXPECT_EQ(e.line, expected[i].line) << "event " << i;
  }
  EXPECT_TRUE(ParseInputScript("", "empty.txt").ok());
}

// Marks a field that was cut short; its three UTF-8 bytes come on top of the 40 quoted ones.
const std::string kEllipsis = "\xE2\x80\xA6";  // U+2026

TEST(InputScriptTest, ReportsTheFirstBadLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Twenty nines do not fit in 64 bits, so that frame is well formed but too large; likewise 1e999
  // overflows a float yet counts as out of range, not as malformed. The words nan and inf are
  // refused although the standard number parsers accept them. In the cut fields, "0." plus 38
  // fives makes 40 bytes. After 39 letters the two-byte é would end at byte 41, so it is left out
  // whole; after 38 it ends at byte 40 and the field is quoted in full.
  const std::vector<Case> cases = {
      {"0 hover", "input.txt:1: unknown command 'hover'"},
      {"0 DOWN 0 0", "input.txt:1: unknown command 'DOWN'"},
      {"7", "input.txt:1: missing command after frame 7"},
      {"0 down", "input.txt:1: 'down' needs 2 arguments (X Y), got 0"},
      {"0 down 0.5", "input.txt:1: 'down' needs 2 arguments (X Y), got 1"},
      {"0 down 0 0\n1 move 0 0 0", "input.txt:2: 'move' needs 2 arguments (X Y), got 3"},
      {"0 down 0 0\n1 up now", "input.txt:2: 'up' takes no arguments, got 1"},
      {"0 quit 1", "input.txt:1: 'quit' takes no arguments, got 1"},
      {"-3 background", "input.txt:1: frame '-3' is not a non-negative integer"},
      {"abc background", "input.txt:1: frame 'abc' is not a non-negative integer"},
      {"1.5 background", "input.txt:1: frame '1.5' is not a non-negative integer"},
      {"+1 background", "input.txt:1: frame '+1' is not a non-negative integer"},
      {"99999999999999999999 quit", "input.txt:1: frame '99999999999999999999' is too large"},
      {"0 down x 0.5", "input.txt:1: x 'x' is not a number"},
      {"0 down 0.5px 0.5", "input.txt:1: x '0.5px' is not a number"},
      {"0 down 0.5 nan", "input.txt:1: y 'nan' is not a number"},
      {"0 down inf 0", "input.txt:1: x 'inf' is not a number"},
      {"# c\n\n0 down 1.5 0", "input.txt:3: x 1.5 is outside 0..1"},
      {"0 down 0 -0.1", "input.txt:1: y -0.1 is outside 0..1"},
      {"0 down 1e999 0", "input.txt:1: x 1e999 is outside 0..1"},
      {"5 quit\n5 quit\n3 quit",
       "input.txt:3: frame 3 is smaller than the previous command's frame 5"},
      {"0 move 0 0", "input.txt:1: move while no touch is held"},
      {"0 down 0 0\n1 up\n2 up", "input.txt:3: up while no touch is held"},
      {"0 down 0 0\n1 down 0 0",
       "input.txt:2: down while a touch is held (the down on line 1 has no up yet)"},
      {"0 hover\n-1 x", "input.txt:1: unknown command 'hover'"},
      // A huge field is quoted by its first 40 bytes, never cutting a character in two.
      {"0 " + std::string(10'000'000, 'z'),
       "input.txt:1: unknown command '" + std::string(40, 'z') + kEllipsis + "'"},
      {std::string(5'000, '9') + " quit",
       "input.txt:1: frame '" + std::string(40, '9') + kEllipsis + "' is too large"},
      {"0 down 0." + std::string(5'000, '5') + "x 0",
       "input.txt:1: x '0." + std::string(38, '5') + kEllipsis + "' is not a number"},
      {"0 down 1" + std::string(5'000, '0') + " 0",
       "input.txt:1: x 1" + std::string(39, '0') + kEllipsis + " is outside 0..1"},
      {"0 " + std::string(39, 'a') + "\xC3\xA9tre",
       "input.txt:1: unknown command '" + std::string(39, 'a') + kEllipsis + "'"},
      {"0 " + std::string(38, 'a') + "\xC3\xA9",
       "input.txt:1: unknown command '" + std::string(38, 'a') + "\xC3\xA9'"},
  };
  for (const Case& c : cases) {
    const ScriptResult r = ParseInputScript(c.text, "input.txt");
    EXPECT_EQ(r.error, c.error) << "script: " << c.text;
    // A script fails as a whole: good lines ahead of the bad one must not leave events behind.
    EXPECT_TRUE(r.script.events.empty()) << "script: " << c.text;
  }
}

TEST(InputScriptTest, LoadNamesThePathInItsErrors) {
  const std::string path = testing::TempDir() + "input_script_test_load.txt";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is loaded.
  std::ofstream(path) << "0 down 0.5 0.5\n1 hover\n";
  EXPECT_EQ(LoadInputScript(path).error, path + ":2: unknown command 'hover'");
  // Removing the file also sets up the next check, which loads the same path and expects it to be
  // missing.
  std::remove(path.c_str());

  EXPECT_EQ(LoadInputScript(path).error, path + ": cannot read: No such file or directory");
  EXPECT_EQ(LoadInputScript(testing::TempDir()).error,
            testing::TempDir() + ": cannot read: Is a directory");
}

TEST(InputScriptTest, LoadReadsOnlyRegularFilesUpToTheLimit) {
  // The process id keeps test processes that run at the same time apart; mkfifo fails if its path
  // already exists.
  const std::string dir =
      testing::TempDir() + "input_script_test_kinds-" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = dir + "/big.txt";
  std::ofstream(big) << "0 quit\n";
  // Growing a file this way fills it with zero bytes, so one byte over the limit needs no large
  // write.
  std::filesystem::resize_file(big, kMaxInputScriptBytes + 1);
  const std::string limit = dir + "/limit.txt";  // exactly the limit: read
  std::ofstream(limit) << "0 quit\n";
  std::filesystem::resize_file(limit, kMaxInputScriptBytes);

  struct Case {
    std::string path;
    std::string error;  // after "<path>: cannot read: "
  };
  const std::vector<Case> cases = {
      {"/dev/zero", "a character device, not a regular file"},
      {fifo, "a pipe, not a regular file"},
      {dir, "Is a directory"},
      {big, "larger than 16 MiB, the limit of an input script"},
  };
  for (const Case& c : cases) {
    // A FIFO without a writer would block a plain open; /dev/zero would be read forever.
    EXPECT_EQ(LoadInputScript(c.path).error, c.path + ": cannot read: " + c.error);
  }
  // Its padding is NUL bytes, no frame number: the file was read to the end and parsed.
  EXPECT_EQ(LoadInputScript(limit).error, limit + ":2: frame '" + std::string(40, '\0') +
                                              kEllipsis + "' is not a non-negative integer");
  std::filesystem::remove_all(dir);
}

TEST(ScriptedInputTest, AppliesEachFrameInOrderAndCatchesUpOnSkippedFrames) {
  const ScriptResult r = ParseInputScript(
      "0 down 0.5 0.25\n"
      "0 move 0.25 0.5\n"
      "2 move 1 1\n"
      "2 background\n"
      "3 up\n"
      "4 quit\n",
      "s.txt");
  ASSERT_TRUE(r.ok()) << r.error;
  ScriptedInput script(r.script);
  Input input;
  // With this size the fractions 0.25 and 0.5 become pixel 50 across and 200 down.
  input.SetScreenSize({200, 400});
  ScriptFrameActions actions;

  input.BeginFrame();
  // BeginFrame has to come first: it clears the pressed and released flags, which the script's
  // events then set. Frame 0 holds a down and a move, so the position checked below is the move's.
  script.ApplyFrame(0, input, actions);
  EXPECT_TRUE(input.pressed());
  EXPECT_EQ(input.touchId(), 0);
  EXPECT_EQ(input.position(), glm::vec2(50, 200));
  EXPECT_FALSE(actions.background || actions.quit);

  input.BeginFrame();
  // The script has nothing for frame 1, so the touch stays held and only the pressed flag goes
  // away.
  script.ApplyFrame(1, input, actions);
  EXPECT_TRUE(input.held());
  EXPECT_FALSE(input.pressed());

  input.BeginFrame();
  script.ApplyFrame(2, input, actions);
  EXPECT_EQ(input.position(), glm::vec2(200, 400));
  EXPECT_TRUE(actions.background);
  EXPECT_FALSE(actions.quit);

  // Frames 3 and 4 are skipped by the caller; their events still arrive.
  input.BeginFrame();
  // Applies every event still pending up to frame 5: the up of frame 3 and the quit of frame 4.
  script.ApplyFrame(5, input, actions);
  EXPECT_TRUE(input.released());
  EXPECT_EQ(input.position(), glm::vec2(200, 400));  // up lifts where the touch was
  // The same actions object was true here after frame 2, so ApplyFrame sets both flags afresh on
  // each call rather than adding to them.
  EXPECT_FALSE(actions.background);
  EXPECT_TRUE(actions.quit);
  EXPECT_TRUE(script.finished());
}

}  // namespace
}  // namespace cs
