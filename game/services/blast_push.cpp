/*
 * Computes a blast's force from two positions and applies it to a body.
 */
#include "game/services/blast_push.h"

#include "engine/core/scene_object.h"
#include "engine/physics/rigidbody.h"

namespace curveshot {

cs::Vec3 BlastPush(const cs::SceneObject* boom, const cs::Vec3& victim) {
  if (!boom) return cs::Vec3(0);
  const cs::Vec3 away = victim - boom->transform().position();
  const float length = glm::length(away);
  const cs::Vec3 d = length > 0 ? away / length : cs::Vec3(0);
  // A victim offset by (3, 4, 0) has d = (0.6, 0.8, 0), giving a force of (30, -400, 0).
  return cs::Vec3(0.5f * d.x, -5.0f * d.y, d.z) * 100.0f;
}

void PushByBlast(cs::Rigidbody* body, const cs::SceneObject* boom, const cs::Vec3& victim) {
  if (!body) return;
  body->AddForce(BlastPush(boom, victim));
  // Gravity goes on even when the push is zero.
  body->SetUseGravity(true);
}

}  // namespace curveshot
