/*
 * Answers a named message by pushing nearby physics bodies away from the object. The name leads to
 * a direct call, which gathers colliders from the physics world into a reused list and then
 * applies the force hit by hit.
 */
#include "game/opponents/explosion.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace curveshot {

void Explosion::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "radius", radius);
  Field(v, "expForce", expForce);
}

void Explosion::KnockBack() {
  const cs::PhysicsWorld* physics = world().GetSystem<cs::PhysicsWorld>();
  if (!physics) return;
  const cs::Vec3 centre = transform().position();
  // Query and force share one centre and radius, so the search reaches exactly as far as the push.
  physics->OverlapSphere(centre, radius, hits_);
  // Pushing wakes bodies but creates and destroys nothing, so the list stays valid throughout.
  for (cs::Collider* collider : hits_)
    if (cs::Rigidbody* body = collider->object().GetComponent<cs::Rigidbody>())
      body->AddExplosionForce(expForce, centre, radius);
}

bool Explosion::OnMessage(std::string_view method) {
  if (method != "KnockBack") return false;
  KnockBack();
  return true;
}

}  // namespace curveshot
