#include "engine/input/input_recorder.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/input/input_script.h"

namespace cs {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Fractions that stress formatting: ends of the range, repeating decimals, values that round
// up to 1, values below the written precision, and values outside the range.
struct Awkward {
  float fraction;
  float canonical;
};
const std::vector<Awkward> kAwkward = {
    {0.0f, 0.0f},
    {1.0f, 1.0f},
    {1.0f / 3.0f, 0.333333f},
    {2.0f / 3.0f, 0.666667f},
    {0.1f, 0.1f},
    {std::nextafter(1.0f, 0.0f), 1.0f},
    {0.9999996f, 1.0f},
    {0.9999994f, 0.999999f},
    {4e-7f, 0.0f},
    {6e-7f, 0.000001f},
    {1e-30f, 0.0f},
    {-0.0f, 0.0f},
    {-0.25f, 0.0f},
    {1.5f, 1.0f},
    {std::numeric_limits<float>::quiet_NaN(), 0.0f},
};

TEST(InputRecorderTest, CanonicalFractionClampsAndRoundsToTheWrittenPrecision) {
  for (const Awkward& a : kAwkward) {
    const float got = InputRecorder::CanonicalFraction(a.fraction);
    EXPECT_FLOAT_EQ(got, a.canonical) << "fraction " << a.fraction;
    EXPECT_FALSE(std::signbit(got)) << "fraction " << a.fraction;
  }
}

// Records every awkward value as a down or a move, replays the file, and expects the replay
// to see the very floats the recorder handed to the live game.
TEST(InputRecorderTest, ReplayReproducesRecordedPositionsBitForBit) {
  const std::string path = testing::TempDir() + "input_recorder_test_round_trip.txt";
  for (const glm::vec2 screen : {glm::vec2(540, 960), glm::vec2(1080, 1920), glm::vec2(333, 777)}) {
    std::vector<glm::vec2> live;  // position the live game used at each frame
    {
      InputRecorder::Result r = InputRecorder::Open(path);
      ASSERT_TRUE(r.ok()) << r.error;
      int64_t frame = 0;
      for (const Awkward& a : kAwkward) {
        const glm::vec2 px = glm::vec2(a.fraction, 1.0f - a.fraction) * screen;
        live.push_back(frame == 0 ? r.recorder.Down(frame, px, screen)
                                  : r.recorder.Move(frame, px, screen));
        ++frame;
      }
      r.recorder.Up(frame);
    }
    const ScriptResult script = LoadInputScript(path);
    ASSERT_TRUE(script.ok()) << script.error;
    ScriptedInput replay(script.script);
    Input input;
    input.SetScreenSize(screen);
    ScriptFrameActions actions;
    for (size_t frame = 0; frame < live.size(); ++frame) {
      input.BeginFrame();
      replay.ApplyFrame(static_cast<int64_t>(frame), input, actions);
      for (int axis = 0; axis < 2; ++axis) {
        EXPECT_EQ(std::bit_cast<uint32_t>(input.position()[axis]),
                  std::bit_cast<uint32_t>(live[frame][axis]))
            << "screen " << screen.x << "x" << screen.y << ", frame " << frame << ", axis " << axis
            << ": replay " << input.position()[axis] << " vs live " << live[frame][axis];
      }
    }
    input.BeginFrame();
    replay.ApplyFrame(static_cast<int64_t>(live.size()), input, actions);
    EXPECT_TRUE(input.released());
    EXPECT_TRUE(replay.finished());
  }
  std::remove(path.c_str());
}

TEST(InputRecorderTest, WritesOnlyWhatTheScriptCanReplay) {
  const std::string path = testing::TempDir() + "input_recorder_test_text.txt";
  const glm::vec2 screen(540, 960);
  {
    InputRecorder::Result r = InputRecorder::Open(path);
    ASSERT_TRUE(r.ok()) << r.error;
    InputRecorder& rec = r.recorder;
    rec.Comment("seed 42\nlevel 3");
    rec.Down(3, {270, 480}, screen);
    rec.Move(4, {270, 480}, screen);        // same position: not written
    rec.Move(5, {270.0001f, 480}, screen);  // same once written with 6 decimals
    rec.Move(6, {600, -5}, screen);         // clamped to the screen
    rec.Down(7, {0, 0}, screen);            // already held: dropped
    rec.Up(8);
    rec.Up(9);                      // nothing held: dropped
    rec.Move(9, {10, 10}, screen);  // nothing held: dropped
    rec.Background(2);              // late frame: written at the last frame
    rec.Quit(10);
  }
  const std::string text = ReadFile(path);
  EXPECT_EQ(text,
            "# input recording\n"
            "# seed 42 level 3\n"
            "3 down 0.500000 0.500000\n"
            "6 move 1.000000 0.000000\n"
            "8 up\n"
            "8 background\n"
            "10 quit\n");
  EXPECT_TRUE(ParseInputScript(text, path).ok());
  std::remove(path.c_str());
}

TEST(InputRecorderTest, ReportsAPathItCannotWrite) {
  struct Case {
    std::string path;
    std::string reason;
    bool opens;  // the file opens, and the failure comes with the first write
  };
  const std::vector<Case> cases = {
      {testing::TempDir() + "no-such-dir/rec.txt", "No such file or directory", false},
      {testing::TempDir(), "Is a directory", false},
      {"/dev/full", "No space left on device", true},
  };
  for (const Case& c : cases) {
    InputRecorder::Result r = InputRecorder::Open(c.path);
    const std::string error = c.path + ": cannot write recording: " + c.reason;
    EXPECT_EQ(r.error, c.opens ? "" : error);
    EXPECT_EQ(r.recorder.error(), c.opens ? error : "");
    EXPECT_FALSE(r.recorder.isOpen()) << c.path;
    EXPECT_EQ(r.recorder.Close(), !c.opens) << "Close reports the failed write: " << c.path;
    // A closed recorder still hands out the positions a replay would see.
    EXPECT_EQ(r.recorder.Down(0, {180, 0}, {540, 960}),
              glm::vec2(InputRecorder::CanonicalFraction(1.0f / 3.0f) * 540, 0));
  }
}

}  // namespace
}  // namespace cs
