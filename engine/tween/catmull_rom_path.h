#pragma once
// A Catmull-Rom spline through a list of points, sampled into a polyline with arc lengths so
// that a mover can travel it at constant speed.
//
// - The curve passes through every point, in order, in full 3D. The ends are extended by
//   mirroring the neighbouring point, so the curve leaves the first point heading at the second
//   and arrives at the last one coming from the one before.
// - `resolution` is the number of samples per segment (point to point) [Limit: >= 1]
//   [Default: 10]. Every given point is itself a sample, so the sampled path hits the points
//   exactly; between them it deviates from the true curve by the chord error of the sampling.
// - Distances are along the sampled polyline, in world units (or the parent's units for local
//   paths). Building reuses the buffer: after `Reserve` for the largest path, `Build` does not
//   allocate.

#include <cstddef>
#include <span>
#include <vector>

#include "engine/core/math.h"

namespace cs {

class CatmullRomPath {
 public:
  static constexpr int kDefaultResolution = 10;

  /// Makes room for a path through `pointCount` points at `resolution`.
  void Reserve(size_t pointCount, int resolution);
  /// Samples the curve through `points` (an empty list gives an empty path at the origin).
  void Build(std::span<const Vec3> points, int resolution);

  /// Length of the sampled path.
  float length() const { return samples_.empty() ? 0.0f : samples_.back().distance; }
  size_t sampleCount() const { return samples_.size(); }
  Vec3 sample(size_t i) const { return samples_[i].position; }

  /// The point `distance` along the path (clamped to [0, length]). With `direction`, also the
  /// unit direction of travel there (zero for a path without length). With `cursor` (a sample
  /// index kept between calls, 0 to begin), the search walks from where the last call ended:
  /// a mover that advances a little each frame then touches one or two samples instead of
  /// binary-searching the whole buffer.
  Vec3 PointAt(float distance, Vec3* direction = nullptr, size_t* cursor = nullptr) const;

 private:
  struct Sample {
    Vec3 position;
    float distance;  // from the start, along the polyline
  };
  size_t FirstSampleAtOrPast(float distance, size_t* cursor) const;

  std::vector<Sample> samples_;
};

}  // namespace cs
