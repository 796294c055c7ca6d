#pragma once
// The push of a blast, shared by everyone a blast can reach (player, enemies, hostages).

#include "engine/core/math.h"

namespace cs {
class Rigidbody;
class SceneObject;
}  // namespace cs

namespace curveshot {

/// The force a blast at `boom` gives a body at `victim`: d = the unit vector from the blast to
/// the body (zero when either is missing or they coincide), F = (0.5 d.x, -5 d.y, d.z) × 100 —
/// half the sideways share, and a body above the blast is thrown down hard.
cs::Vec3 BlastPush(const cs::SceneObject* boom, const cs::Vec3& victim);

/// Adds BlastPush to `body` as a force (default mode) and switches its gravity on.
void PushByBlast(cs::Rigidbody* body, const cs::SceneObject* boom, const cs::Vec3& victim);

}  // namespace curveshot
