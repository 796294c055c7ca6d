/*
 * Turns a list of points into a polyline whose samples carry their running distance from the
 * start, then answers position queries by that distance. Build fills the samples; PointAt clamps
 * the distance, finds the step that contains it and interpolates linearly along that step. A
 * lookup can keep its place in a cursor owned by the caller, so the path itself is not changed by
 * queries.
 */
#include "engine/tween/catmull_rom_path.h"

#include <algorithm>

namespace cs {
namespace {

// Uniform Catmull-Rom (tension 0.5) between p1 and p2.
Vec3 CatmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
  // At t = 0 the polynomial reduces to p1 and at t = 1 to p2, so neighbouring segments meet.
  const float t2 = t * t;
  const float t3 = t2 * t;
  return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

}  // namespace

void CatmullRomPath::Reserve(size_t pointCount, int resolution) {
  // The extra one is the starting sample: 4 points at resolution 10 need 3 * 10 + 1 = 31.
  const size_t segments = pointCount > 1 ? pointCount - 1 : 0;
  samples_.reserve(segments * static_cast<size_t>(std::max(resolution, 1)) + 1);
}

void CatmullRomPath::Build(std::span<const Vec3> points, int resolution) {
  samples_.clear();
  if (points.empty()) {
    samples_.push_back({Vec3(0), 0});
    return;
  }
  resolution = std::max(resolution, 1);
  const size_t n = points.size();
  samples_.push_back({points[0], 0});
  for (size_t i = 0; i + 1 < n; ++i) {
    const Vec3& p1 = points[i];
    const Vec3& p2 = points[i + 1];
    const Vec3 p0 = i > 0 ? points[i - 1] : 2.0f * p1 - p2;
    const Vec3 p3 = i + 2 < n ? points[i + 2] : 2.0f * p2 - p1;
    for (int k = 1; k <= resolution; ++k) {
      // The segment's last sample is the point itself, not the formula's rounding of it.
      const Vec3 p =
          k == resolution ? p2 : CatmullRom(p0, p1, p2, p3, static_cast<float>(k) / resolution);
      // The new sample is complete before push_back can reallocate, so prev is still valid when
      // read.
      const Sample& prev = samples_.back();
      samples_.push_back({p, prev.distance + glm::length(p - prev.position)});
    }
  }
}

size_t CatmullRomPath::FirstSampleAtOrPast(float distance, size_t* cursor) const {
  const size_t last = samples_.size() - 1;
  size_t i;
  if (cursor) {
    // Needs at least two samples, which PointAt ensures. The clamp also accepts a cursor of 0 or
    // one left from a longer path.
    i = std::clamp<size_t>(*cursor, 1, last);
    while (i > 1 && samples_[i - 1].distance >= distance)
      --i;
    while (i < last && samples_[i].distance < distance)
      ++i;
    *cursor = i;
  } else {
    // Starting at sample 1 keeps i - 1 valid, even for distance 0.
    auto it = std::lower_bound(samples_.begin() + 1, samples_.end(), distance,
                               [](const Sample& s, float d) { return s.distance < d; });
    i = std::min(static_cast<size_t>(it - samples_.begin()), last);
  }
  // Zero-length steps (repeated points) have no direction; use the step after them.
  while (i < last && samples_[i].distance <= samples_[i - 1].distance)
    ++i;
  return i;
}

Vec3 CatmullRomPath::PointAt(float distance, Vec3* direction, size_t* cursor) const {
  if (direction) *direction = Vec3(0);
  if (samples_.empty()) return Vec3(0);
  if (samples_.size() == 1 || length() <= 0) return samples_.front().position;
  distance = std::clamp(distance, 0.0f, length());
  const size_t i = FirstSampleAtOrPast(distance, cursor);
  const Sample& a = samples_[i - 1];
  const Sample& b = samples_[i];
  const float step = b.distance - a.distance;
  if (step <= 0) return b.position;
  if (direction) *direction = (b.position - a.position) / step;
  // With samples at distances 2 and 4, a distance of 3 gives (3 - 2) / 2 = 0.5, the middle of the
  // step.
  return glm::mix(a.position, b.position, (distance - a.distance) / step);
}

}  // namespace cs
