#pragma once
// Fixtures for the audio tests: a private sounds folder with generated clips, an audio system on
// SDL's dummy driver (alone, or in a world for the player components), and a way to listen to
// what the mixer outputs.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace cs::test {

/// A sounds folder under /tmp, removed at the end of the test.
class SoundsDir {
 public:
  SoundsDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "curveshot-audio-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed for " << pattern;
    path_ = pattern;
  }
  ~SoundsDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  SoundsDir(const SoundsDir&) = delete;
  SoundsDir& operator=(const SoundsDir&) = delete;

  const std::string& path() const { return path_; }

  /// `<name>.wav`: a 16-bit mono sine of `seconds` at `amplitude` (0..1 of full scale).
  void WriteTone(const std::string& name, float seconds, float amplitude = 0.8f,
                 int rate = 22050) const {
    const auto n = static_cast<uint32_t>(seconds * static_cast<float>(rate));
    std::string bytes = "RIFF";
    auto u32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&](uint16_t v) {
      bytes += static_cast<char>(v & 0xff);
      bytes += static_cast<char>(v >> 8);
    };
    u32(36 + n * 2);
    bytes += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    bytes += "data";
    u32(n * 2);
    for (uint32_t i = 0; i < n; ++i) {
      const double s = amplitude * std::sin(2.0 * std::numbers::pi * 440.0 * i / rate);
      u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767.0))));
    }
    Write(name + ".wav", bytes);
  }

  void Write(const std::string& file, const std::string& bytes) const {
    std::ofstream(path_ + "/" + file, std::ios::binary) << bytes;
  }

 private:
  std::string path_;
};

inline AudioConfig DummyConfig(const std::string& soundsDir) {
  AudioConfig config;
  config.soundsDir = soundsDir;
  config.driver = "dummy";
  config.meterOutput = true;
  return config;
}

/// A world with an audio system on the dummy driver over its own sounds folder, for the player
/// components' tests. Clips are decoded on first use, so a test may write them after this.
struct PlayerStage {
  SoundsDir dir;
  World world;
  AudioSystem* audio;
  PlayerStage()
      : audio(&world.AddSystem(
            std::make_unique<AudioSystem>(world.time(), DummyConfig(dir.path())))) {}

  /// A `Player` on a new object, its fields set before it is created, as a loaded template's
  /// are: `clip`, `volume`, then whatever `more` sets.
  template <class Player, class More>
  Player* Add(const char* object, const char* clip, float volume, More more) {
    SceneObject* o = world.CreateObject(object);
    o->SetActive(false);
    auto* p = o->AddComponent<Player>();
    p->clip.name = clip;
    p->volume = volume;
    more(*p);
    o->SetActive(true);
    return p;
  }
  void Frame() { world.RunFrame(1.0f / 60); }
};

/// Waits until the mixer has mixed `blocks` more blocks; false after 10 s of nothing.
/// The dummy driver mixes in real time (a block is about 23 ms), so this is how long it takes.
inline bool WaitForBlocks(const AudioSystem& audio, uint64_t blocks) {
  const uint64_t target = audio.mixedBlocks() + blocks;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (audio.mixedBlocks() < target) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

/// The loudest sample (0..1) of a few blocks mixed entirely after this call began. The blocks
/// in flight when the caller changed something are waited out and forgotten first.
inline float ListenPeak(AudioSystem& audio) {
  EXPECT_TRUE(WaitForBlocks(audio, 2)) << "the mixer stopped mixing";
  audio.TakeOutputPeak();
  EXPECT_TRUE(WaitForBlocks(audio, 3)) << "the mixer stopped mixing";
  return audio.TakeOutputPeak();
}

}  // namespace cs::test
