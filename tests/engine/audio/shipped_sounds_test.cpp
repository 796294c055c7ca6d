// The clips shipped in content/sounds: each one-shot decodes and fits in the life of the
// object that plays it; each music loop under music/ plays as music, joins itself without a
// click and sits under the effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "audio_test_files.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace cs::test {
namespace {

// tests/engine/audio/ -> the repository's content/sounds.
std::filesystem::path ShippedSoundsDir() {
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
         "content" / "sounds";
}

std::vector<std::string> ClipsIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".wav" || entry.path().extension() == ".ogg")
      names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A 16-bit mono PCM file's samples, as -1..1; empty (with a test failure) for anything else.
struct Wav {
  int rate = 0;
  std::vector<float> samples;
  float seconds() const { return rate ? static_cast<float>(samples.size()) / rate : 0.0f; }
};
Wav LoadMonoWav(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  auto u16 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8;
  };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  Wav wav;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    ADD_FAILURE() << path << ": not a RIFF wave file";
    return wav;
  }
  bool pcm16mono = false;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const size_t size = u32(at + 4);
    const size_t body = at + 8;
    if (body + size > bytes.size()) break;
    if (id == "fmt " && size >= 16) {
      pcm16mono = u16(body) == 1 && u16(body + 2) == 1 && u16(body + 14) == 16;
      wav.rate = static_cast<int>(u32(body + 4));
    } else if (id == "data" && pcm16mono) {
      for (size_t i = 0; i + 1 < size; i += 2)
        wav.samples.push_back(static_cast<float>(static_cast<int16_t>(u16(body + i))) / 32768.0f);
      return wav;
    }
    at = body + size + (size & 1);
  }
  ADD_FAILURE() << path << ": no 16-bit mono PCM data";
  return {};
}

float Rms(const std::vector<float>& s, size_t from, size_t count) {
  double sum = 0;
  for (size_t i = from; i < from + count; ++i)
    sum += static_cast<double>(s[i]) * s[i];
  return static_cast<float>(std::sqrt(sum / static_cast<double>(count)));
}

float Peak(const std::vector<float>& s) {
  float peak = 0;
  for (float x : s)
    peak = std::max(peak, std::abs(x));
  return peak;
}

TEST(ShippedSounds, EveryClipLoadsAndIsShorterThanItsObjectLives) {
  const std::filesystem::path dir = ShippedSoundsDir();
  const std::vector<std::string> names = ClipsIn(dir);
  ASSERT_FALSE(names.empty()) << "no clips in " << dir;
  // A one-shot sound object lives 1 s and cuts off the rest; the won level's lives 2 s.
  const std::set<std::string> twoSeconds = {"win_jingle"};

  LogCapture capture;
  Time clock;
  AudioSystem audio(clock, DummyConfig(dir.string()));
  ASSERT_TRUE(audio.isOpen());
  EXPECT_EQ(audio.PreloadAll(), static_cast<int>(names.size()));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const float seconds = audio.ClipSeconds(name);
    EXPECT_GT(seconds, 0.01f);
    EXPECT_LT(seconds, twoSeconds.count(name) ? 2.0f : 1.0f) << "its object would cut it off";
  }
  EXPECT_TRUE(capture.lines().empty()) << capture.lines().front().message;
}

TEST(ShippedSounds, EachThemeLoopIsSeamlessAndUnderTheEffects) {
  const std::filesystem::path dir = ShippedSoundsDir();
  const std::vector<std::string> loops = ClipsIn(dir / "music");
  EXPECT_GE(loops.size(), 6u) << "one loop per visual theme";
  const float effectPeak = Peak(LoadMonoWav(dir / "hit_thud.wav").samples);

  LogCapture capture;
  Time clock;
  AudioSystem audio(clock, DummyConfig(dir.string()));
  for (const std::string& loop : loops) {
    SCOPED_TRACE(loop);
    EXPECT_TRUE(audio.PlayMusic("music/" + loop).valid()) << "it plays as music";
    const Wav wav = LoadMonoWav(dir / "music" / (loop + ".wav"));
    ASSERT_GT(wav.rate, 0);
    EXPECT_GE(wav.seconds(), 8.0f);
    EXPECT_LE(wav.seconds(), 16.0f);
    const std::vector<float>& s = wav.samples;
    const size_t n = s.size();

    // Across the seam the signal steps no further than it does anywhere in the 10 ms either
    // side of it: a loop cut short or a tail that did not wrap round would click there.
    const size_t near = static_cast<size_t>(wav.rate / 100);
    float steps = 0;
    for (size_t i = 0; i + 1 < near; ++i) {
      steps = std::max(steps, std::abs(s[i + 1] - s[i]));
      steps = std::max(steps, std::abs(s[n - 1 - i] - s[n - 2 - i]));
    }
    EXPECT_LE(std::abs(s[0] - s[n - 1]), steps);
    // And no fade-out and fade-in there, which would be heard as a gap on every pass.
    const float peak = Peak(s);
    const size_t edge = static_cast<size_t>(wav.rate / 20);
    EXPECT_GT(Rms(s, 0, edge), 0.01f * peak);
    EXPECT_GT(Rms(s, n - edge, edge), 0.01f * peak);
    EXPECT_LT(peak, 0.75f * effectPeak) << "mastered under the effects";
  }
  EXPECT_TRUE(capture.lines().empty()) << capture.lines().front().message;
}

}  // namespace
}  // namespace cs::test
