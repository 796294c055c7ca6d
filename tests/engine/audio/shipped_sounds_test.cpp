// The clips shipped in content/sounds: each decodes, and each fits in the 1 s that a one-shot
// sound object lives.
#include <gtest/gtest.h>

#include <filesystem>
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

TEST(ShippedSounds, EveryClipLoadsAndIsShorterThanASecond) {
  const std::filesystem::path dir = ShippedSoundsDir();
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".wav" || entry.path().extension() == ".ogg")
      names.push_back(entry.path().stem().string());
  ASSERT_FALSE(names.empty()) << "no clips in " << dir;

  LogCapture capture;
  Time clock;
  AudioSystem audio(clock, DummyConfig(dir.string()));
  ASSERT_TRUE(audio.isOpen());
  EXPECT_EQ(audio.PreloadAll(), static_cast<int>(names.size()));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const float seconds = audio.ClipSeconds(name);
    EXPECT_GT(seconds, 0.01f);
    EXPECT_LT(seconds, 1.0f) << "a one-shot object lives 1 s and would cut it off";
  }
  EXPECT_TRUE(capture.lines().empty()) << capture.lines().front().message;
}

}  // namespace
}  // namespace cs::test
