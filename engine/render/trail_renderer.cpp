/*
 * Records where an object has been as timed points in a fixed ring, and works out the colour,
 * width and bounds for drawing them. Each late update drops expired points from the old end, then
 * may add the current position at the new end, so points stay in order of age.
 */
#include "engine/render/trail_renderer.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace cs {

// Index 0 is the oldest point. In a ring of 8 with first_ = 6, index 3 is slot 1.
const TrailRenderer::Point& TrailRenderer::point(int i) const {
  return points_[(first_ + i) % kMaxPoints];
}

double TrailRenderer::Now() const {
  return world().time().time();
}

float TrailRenderer::Age(int i) const {
  return static_cast<float>(Now() - point(i).birth);
}

// The floor on time prevents a division by zero; age 0.5 with time 2 gives t = 0.25.
Color TrailRenderer::ColorAt(float age) const {
  const float t = std::clamp(age / std::max(time, 1e-4f), 0.0f, 1.0f);
  return {startColor.r + (endColor.r - startColor.r) * t,
          startColor.g + (endColor.g - startColor.g) * t,
          startColor.b + (endColor.b - startColor.b) * t,
          startColor.a + (endColor.a - startColor.a) * t};
}

float TrailRenderer::WidthAt(float age) const {
  const float t = std::clamp(age / std::max(time, 1e-4f), 0.0f, 1.0f);
  return startWidth + (endWidth - startWidth) * t;
}

void TrailRenderer::Clear() {
  first_ = 0;
  pointCount_ = 0;
  hasLast_ = false;
}

// Starting empty keeps the ribbon from bridging the distance moved while disabled.
void TrailRenderer::OnEnabled() {
  Renderer::OnEnabled();
  Clear();
}

void TrailRenderer::OnLateUpdate() {
  const double now = Now();
  while (pointCount_ > 0 && now - point(0).birth >= time) {
    first_ = (first_ + 1) % kMaxPoints;
    --pointCount_;
  }
  // Expiry has already run, so a trail that stops emitting still fades.
  if (!emitting) return;
  const Vec3 p = transform().position();
  // Measured from the last point noted, even once it aged out: an object standing still lets
  // its trail fade away completely.
  if (hasLast_ && glm::distance(last_, p) < minVertexDistance) return;
  last_ = p;
  hasLast_ = true;
  // A full ring gives up its oldest point early to make room.
  if (pointCount_ == kMaxPoints) {
    first_ = (first_ + 1) % kMaxPoints;
    --pointCount_;
  }
  points_[(first_ + pointCount_) % kMaxPoints] = {p, now};
  ++pointCount_;
}

Bounds TrailRenderer::worldBounds() const {
  Bounds b;
  b.center = transform().position();
  for (int i = 0; i < pointCount_; ++i)
    b.Encapsulate(point(i).position);
  b.extents += Vec3(std::max(startWidth, endWidth) * 0.5f);
  return b;
}

}  // namespace cs
