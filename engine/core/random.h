#pragma once
// The engine's one source of randomness (PCG32). Seeded from `--seed`, so a headless run with the
// same seed and script replays bit for bit. Never use std::rand or std::random_device in play.

#include <cstdint>

namespace cs {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);

  uint32_t NextU32();
  /// Uniform in [0, 1).
  float Value();
  /// Uniform in [min, max) (returns min when max <= min).
  float Range(float min, float max);
  /// Uniform integer in [min, maxExclusive) (returns min when the range is empty).
  int32_t Range(int32_t min, int32_t maxExclusive);

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 0;
};

}  // namespace cs
