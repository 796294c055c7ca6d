/*
 * Derives view and projection matrices, and the matching pixel and world conversions, from the
 * transform, field of view and screen size, computed afresh on each call. Enabled cameras enter
 * one process-wide list, which the main-camera lookup searches. The conversions clamp the field of
 * view exactly as the projection does, so a picked pixel agrees with the drawn image.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace cs {
namespace {

// Cameras that are enabled on an active object, in the order they were enabled. Cameras of
// every world share it; lookups filter by world.
std::vector<Camera*>& EnabledCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}

}  // namespace

Camera* Camera::Main(const World& world) {
  Camera* first = nullptr;
  for (Camera* c : EnabledCameras()) {
    if (&c->world() != &world) continue;
    // A tagged camera wins at once, even over an untagged one enabled earlier.
    if (c->object().CompareTag(kMainTag)) return c;
    if (!first) first = c;
  }
  return first;
}

// Never leaves a dangling entry behind, whatever the teardown order.
Camera::~Camera() {
  // Harmless when already disabled: removing an absent pointer erases an empty range.
  OnDisabled();
}

void Camera::OnEnabled() {
  EnabledCameras().push_back(this);
}

void Camera::OnDisabled() {
  auto& cams = EnabledCameras();
  cams.erase(std::remove(cams.begin(), cams.end(), this), cams.end());
}

Vec2 Camera::pixelSize() const {
  return world().input().screenSize();
}

float Camera::aspect() const {
  const Vec2 s = pixelSize();
  return s.y > 0 ? s.x / s.y : 1.0f;
}

float Camera::TanHalfFov() const {
  return std::tan(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)) * 0.5f);
}

Mat4 Camera::viewMatrix() const {
  const Mat4 pose = glm::translate(Mat4(1), transform().position()) *
                    glm::mat4_cast(glm::normalize(transform().rotation()));
  return glm::inverse(pose);
}

Mat4 Camera::projectionMatrix() const {
  const float n = std::max(nearClipPlane, 1e-4f);
  // Keeps far beyond near, or the projection would divide by zero: near 0.3 and far 0.1 give far
  // 0.3003.
  const float f = std::max(farClipPlane, n * 1.001f);
  return glm::perspectiveLH_NO(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)), aspect(), n, f);
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  const Vec2 size = glm::max(pixelSize(), Vec2(1));
  const float ndcX = 2.0f * screen.x / size.x - 1.0f;
  const float ndcY = 1.0f - 2.0f * screen.y / size.y;
  const float t = TanHalfFov();
  // On 800 x 600 at 60 degrees, pixel (800, 300) at depth 10 gives ndc (1, 0) and local (7.70, 0,
  // 10).
  const Vec3 local{ndcX * screen.z * t * aspect(), ndcY * screen.z * t, screen.z};
  return transform().position() + glm::normalize(transform().rotation()) * local;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  const Vec3 local =
      glm::inverse(glm::normalize(transform().rotation())) * (world - transform().position());
  const Vec2 size = glm::max(pixelSize(), Vec2(1));
  const float t = TanHalfFov();
  // A point in the camera's own plane has no screen position; keep the maths finite.
  const float z = std::abs(local.z) < 1e-6f ? std::copysign(1e-6f, local.z) : local.z;
  const float ndcX = local.x / (z * t * aspect());
  const float ndcY = local.y / (z * t);
  // Returns the unadjusted depth, so its sign still tells callers when x and y are mirrored from
  // behind.
  return {(ndcX + 1.0f) * 0.5f * size.x, (1.0f - ndcY) * 0.5f * size.y, local.z};
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
  Ray r;
  r.origin = transform().position();
  // Depth 1 keeps the offset at least one unit long, so normalising never divides by zero.
  r.direction = glm::normalize(ScreenToWorldPoint({screen, 1.0f}) - r.origin);
  return r;
}

float Camera::WorldSizeOfPixel(float depth) const {
  const Vec2 size = glm::max(pixelSize(), Vec2(1));
  return 2.0f * depth * TanHalfFov() / size.y;
}

}  // namespace cs
