/*
 * Builds a list of turning points for a shake and reads offsets from it by interpolation. `Build`
 * fills the list from the random source, and `OffsetAt` then only reads it, so a shake follows one
 * fixed path however often it is sampled. `Reserve` and `Build` size the list by the same leg
 * count and must be given the same duration and vibrato to match.
 */
#include "engine/tween/shake_pattern.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/random.h"

namespace cs {
namespace {

Vec3 RandomUnitVector(Random& random) {
  // Uniform on the sphere: uniform height and uniform angle around it.
  const float z = random.Range(-1.0f, 1.0f);
  const float a = random.Range(0.0f, glm::two_pi<float>());
  const float r = std::sqrt(std::max(0.0f, 1 - z * z));
  return {r * std::cos(a), r * std::sin(a), z};
}

// `dir` reversed, then turned about a random axis across it by up to `maxDegrees`.
Vec3 NextDirection(Random& random, const Vec3& dir, float maxDegrees) {
  const Vec3 back = -dir;
  Vec3 axis = glm::cross(back, RandomUnitVector(random));
  // A random vector nearly parallel to `back` gives a cross product too short to normalize. Up
  // serves as the substitute unless `back` is itself nearly vertical, where right is used.
  if (glm::dot(axis, axis) < 1e-8f) axis = glm::cross(back, std::abs(back.y) < 0.9f ? kUp : kRight);
  const float angle = glm::radians(random.Range(0.0f, maxDegrees));
  return glm::normalize(glm::angleAxis(angle, glm::normalize(axis)) * back);
}

}  // namespace

int ShakePattern::LegCount(float duration, float vibrato) {
  const float legs = std::round(std::max(vibrato, 0.0f) * std::max(duration, 0.0f));
  // Bounded so that a huge vibrato cannot make a shake's buffer explode.
  return static_cast<int>(std::clamp(legs, 2.0f, 10000.0f));
}

void ShakePattern::Reserve(float duration, float vibrato) {
  // One more point than legs, because each leg joins two points.
  points_.reserve(static_cast<size_t>(LegCount(duration, vibrato)) + 1);
}

void ShakePattern::Build(Random& random, float duration, const Vec3& strength, float vibrato,
                         float randomness, bool fadeOut) {
  const int legs = LegCount(duration, vibrato);
  randomness = std::clamp(randomness, 0.0f, 180.0f);
  points_.clear();
  points_.push_back(Vec3(0));
  Vec3 dir = RandomUnitVector(random);
  for (int i = 1; i < legs; ++i) {
    // With 5 legs the inner points fade to 0.8, 0.6, 0.4 and 0.2 of the strength.
    const float fade = fadeOut ? 1.0f - static_cast<float>(i) / legs : 1.0f;
    points_.push_back(dir * strength * fade);
    dir = NextDirection(random, dir, randomness);
  }
  points_.push_back(Vec3(0));
}

Vec3 ShakePattern::OffsetAt(float progress) const {
  if (points_.size() < 2) return Vec3(0);
  const float x = std::clamp(progress, 0.0f, 1.0f) * static_cast<float>(points_.size() - 1);
  // Capped so that i + 1 stays valid at the end. With 6 points, progress 0.5 gives x = 2.5,
  // halfway between points 2 and 3; progress 1 gives x = 5, i = 4 and a full blend to the last
  // point.
  const size_t i = std::min(static_cast<size_t>(x), points_.size() - 2);
  return glm::mix(points_[i], points_[i + 1], x - static_cast<float>(i));
}

}  // namespace cs
