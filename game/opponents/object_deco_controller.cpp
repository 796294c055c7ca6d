/*
 * Breaks a prop when a disc touches it: hit effect first, then the swap for the broken version,
 * then the disc's death. The prop's destruction is deferred to the end of the frame, so its own
 * members may still be used after the swap.
 */
#include "game/opponents/object_deco_controller.h"

#include "engine/content/instantiate.h"
#include "engine/core/world.h"
#include "game/flow/enums/enums.h"
#include "game/fx/m_cache.h"
#include "game/shooting/bezier_curve.h"
#include "game/shooting/bullet_controller.h"
#include "game/shooting/player_controller.h"

namespace curveshot {

void ObjectDecoController::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "trsDecoBroken", trsDecoBroken);
}

void ObjectDecoController::OnTriggerEnter(const cs::Contact& contact) {
  cs::SceneObject* other = contact.otherObject.get();
  if (!other || !HasTag(other->tag(), ETagName::Bullet)) return;
  ShowHit();
  Broken();
  // A tagged object without a BulletController still breaks the prop; only this last step is
  // skipped.
  if (BulletController* disc = other->GetComponent<BulletController>()) disc->Die();
}

cs::SceneObject* ObjectDecoController::Broken() {
  cs::SceneObject* copy = nullptr;
  if (const cs::SceneObject* broken = trsDecoBroken.get()) {
    copy = cs::Instantiate(world(), *broken, object().parent());
    // Set in world space, so an offset on the parent does not shift the copy.
    copy->transform().SetPosition(transform().position());
    // The broken version is kept hidden inside the prop; its copy is what must show.
    copy->SetActive(true);
  }
  world().Destroy(&object());
  return copy;
}

void ObjectDecoController::ShowHit() {
  if (MCache* cache = MCache::Instance())
    MCache::SpawnOneShot(world(), cache->FxHit(), transform().position(), kFxSeconds);
}

}  // namespace curveshot
