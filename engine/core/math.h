#pragma once
// Maths conventions of the engine: left-handed, +Y up, +Z forward, +X right.
// Euler angles are in degrees and compose as Z first, then X, then Y (roll, pitch, yaw), so a yaw
// never tilts the horizon: q = yaw(Y) * pitch(X) * roll(Z).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace cs {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// RGBA with float channels 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kRight{1, 0, 0};

/// Rotation from Euler angles in degrees (Z, then X, then Y).
Quat QuatFromEuler(const Vec3& degrees);
/// Euler angles in degrees, each in [0, 360), that `QuatFromEuler` turns back into `q`.
Vec3 EulerFromQuat(const Quat& q);
/// `degrees` wrapped into [0, 360).
float WrapDegrees(float degrees);
/// Signed smallest difference `to - from` in (-180, 180].
float DeltaAngle(float from, float to);

}  // namespace cs
