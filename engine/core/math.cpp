#include "engine/core/math.h"

#include <cmath>

namespace cs {

Quat QuatFromEuler(const Vec3& degrees) {
  const Vec3 r = glm::radians(degrees);
  const Quat yaw = glm::angleAxis(r.y, kUp);
  const Quat pitch = glm::angleAxis(r.x, kRight);
  const Quat roll = glm::angleAxis(r.z, kForward);
  return yaw * pitch * roll;
}

float WrapDegrees(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  // fmod of a tiny negative gives 360 after the shift; keep the range half-open.
  return d >= 360.0f ? 0.0f : d;
}

float DeltaAngle(float from, float to) {
  float d = WrapDegrees(to - from);
  return d > 180.0f ? d - 360.0f : d;
}

Vec3 EulerFromQuat(const Quat& q) {
  // R = Ry * Rx * Rz. With (row, col) entries: R12 = -sin x, R02 = sin y cos x, R22 = cos y cos x,
  // R10 = cos x sin z, R11 = cos x cos z. glm matrices are indexed [column][row].
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  const float sinX = glm::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sinX);
  float y, z;
  if (std::abs(sinX) < 0.9999995f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Looking straight up or down: yaw and roll share one axis, so put it all in yaw.
    z = 0;
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return {WrapDegrees(glm::degrees(x)), WrapDegrees(glm::degrees(y)), WrapDegrees(glm::degrees(z))};
}

}  // namespace cs
