#pragma once
// The offsets a shake visits: a zig-zag of random directions that dies away and returns to zero.
//
// - `vibrato` is the number of direction changes per second [Default: 10]; a shake of d seconds
//   has max(2, round(vibrato * d)) legs.
// - Each new direction reverses the last one, turned by a random angle of up to `randomness`
//   degrees [Limit: 0..180] [Default: 90]: 0 shakes back and forth on one line, 180 anywhere.
// - The offset of each turning point is the unit direction scaled per axis by `strength` (world
//   units for positions, degrees for rotations), shrinking linearly to 0 with `fadeOut`.
// - The first and last offsets are zero, so a finished shake leaves its target where it began.
// - Randomness comes from the world's `Random`, so a seeded run shakes the same way every time.

#include <vector>

#include "engine/core/math.h"

namespace cs {

class Random;

class ShakePattern {
 public:
  static constexpr float kDefaultVibrato = 10;
  static constexpr float kDefaultRandomness = 90;

  /// Number of legs for a shake of `duration` seconds at `vibrato`.
  static int LegCount(float duration, float vibrato);

  /// Makes room for a shake of `duration` seconds at `vibrato` (so that Build does not allocate).
  void Reserve(float duration, float vibrato);
  void Build(Random& random, float duration, const Vec3& strength, float vibrato, float randomness,
             bool fadeOut);

  /// Offset at `progress` in [0, 1] (clamped) through the shake.
  Vec3 OffsetAt(float progress) const;

 private:
  std::vector<Vec3> points_;  // turning points, first and last zero
};

}  // namespace cs
