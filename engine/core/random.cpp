#include "engine/core/random.h"

namespace cs {

void Random::Seed(uint64_t seed) {
  state_ = 0;
  inc_ = (seed << 1u) | 1u;
  NextU32();
  state_ += seed;
  NextU32();
}

uint32_t Random::NextU32() {
  const uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const uint32_t rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::Value() {
  // 24 random bits fill a float's mantissa exactly, so the result is never 1.
  return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f);
}

float Random::Range(float min, float max) {
  if (!(max > min)) return min;
  return min + (max - min) * Value();
}

int32_t Random::Range(int32_t min, int32_t maxExclusive) {
  if (maxExclusive <= min) return min;
  const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - min);
  // Rejection keeps the draw unbiased for spans that do not divide 2^32.
  const uint32_t limit = UINT32_MAX - UINT32_MAX % span;
  uint32_t r;
  do
    r = NextU32();
  while (r >= limit);
  return static_cast<int32_t>(static_cast<int64_t>(min) + r % span);
}

}  // namespace cs
