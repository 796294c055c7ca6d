#pragma once
// What sampling a channel gave before playback kept cursors: the last key at or before the time
// found by a scan, then a plain lerp or slerp to the next. Tests hold faster sampling to it.

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/anim/animation_clip.h"

namespace cs::test {

template <class Key>
size_t LastKeyAtOrBefore(const std::vector<Key>& keys, float time) {
  size_t i = 0;
  while (i + 1 < keys.size() && keys[i + 1].time <= time)
    ++i;
  return i;
}

inline Vec3 ScannedSample(const std::vector<Vec3Key>& keys, float time) {
  const size_t i = LastKeyAtOrBefore(keys, time);
  if (time < keys.front().time || i + 1 == keys.size()) return keys[i].value;
  return glm::mix(keys[i].value, keys[i + 1].value,
                  (time - keys[i].time) / (keys[i + 1].time - keys[i].time));
}

inline Quat ScannedSample(const std::vector<QuatKey>& keys, float time) {
  const size_t i = LastKeyAtOrBefore(keys, time);
  if (time < keys.front().time || i + 1 == keys.size()) return keys[i].value;
  return glm::slerp(keys[i].value, keys[i + 1].value,
                    (time - keys[i].time) / (keys[i + 1].time - keys[i].time));
}

inline float Distance(const Vec3& a, const Vec3& b) {
  return glm::length(a - b);
}

// Largest component difference, with q and -q taken as one rotation.
inline float Distance(const Quat& a, const Quat& b) {
  const Quat c = glm::dot(a, b) < 0 ? -b : b;
  return std::max(
      {std::abs(a.w - c.w), std::abs(a.x - c.x), std::abs(a.y - c.y), std::abs(a.z - c.z)});
}

}  // namespace cs::test
