/*
 * Runs three kinds of obstacle from one component, branching on the authored kind. Walls, and
 * balls by way of their sensor, share the path that stops an ordinary disc. A drum explodes
 * instead, searching the owning stage's hostages first and its enemies only when no hostage was
 * reached, so the stage has to be assigned before the drum is hit. A ball's swing ignores contacts
 * and keeps itself going as a chain of tweens.
 */
#include "game/opponents/obstacles_controller.h"

#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "game/flow/block_controller.h"
#include "game/flow/level_controller.h"
#include "game/fx/impact_feedback.h"
#include "game/fx/m_cache.h"
#include "game/fx/sound_manager.h"
#include "game/opponents/enemy_controller.h"
#include "game/opponents/hostage_controller.h"
#include "game/shooting/bezier_curve.h"
#include "game/shooting/bullet_controller.h"
#include "game/shooting/player_controller.h"

namespace curveshot {
namespace {

// Accepts null, so callers can pass a contact's object without testing it first.
bool IsDisc(const cs::SceneObject* other) {
  return other && HasTag(other->tag(), ETagName::Bullet);
}

float DistanceBetween(const cs::SceneObject& a, const cs::SceneObject& b) {
  return glm::distance(a.transform().position(), b.transform().position());
}

}  // namespace

void ObstaclesController::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "eType", eType);
  Field(v, "radius", radius);
  Field(v, "isExplosion", isExplosion);
  Field(v, "root", root);
  Field(v, "dir", dir);
}

void ObstaclesController::DescribeState(cs::FieldVisitor& v) {
  Field(v, "blockController", blockController);
}

BlockController* ObstaclesController::GetBlockController() const {
  return blockController.get();
}

void ObstaclesController::SetBlockController(BlockController* block) {
  blockController = block;
}

void ObstaclesController::OnFirstFrame() {
  // Each leg lasts one second whatever its arc: from an upright pose the first covers 45 degrees,
  // and the later ones cover 90, twice as fast.
  if (eType == EObstacle::BALL) SwingTo(kSwingAngle);
}

// The swing chains two tweens for ever: each completion starts the other way, so the first
// swing starts from the authored pose and every later one from the last end angle.
void ObstaclesController::SwingTo(float angle) {
  cs::SceneObject* pivot = root.get();
  // Only the first frame and a finished leg call this, so returning without a pivot ends the swing
  // for good.
  if (!pivot) return;
  // The pivot may live outside this object: the chain must not call back into a destroyed ball.
  const cs::Ref<ObstaclesController> self(this);
  Tweens(world())
      .Rotate(pivot->transform(), cs::Vec3(0, 0, angle), kSwingSeconds)
      .SetEase(cs::Ease::kLinear)
      .OnComplete([self, angle] {
        ObstaclesController* ball = self.get();
        if (!ball) return;
        // Here angle is the end just reached: at +45 dir becomes RIGHT and the next leg heads for
        // -45. During the first leg dir keeps its authored value.
        ball->dir = angle > 0 ? EDir::RIGHT : EDir::LEFT;
        ball->SwingTo(-angle);
      });
}

void ObstaclesController::OnTriggerEnter(const cs::Contact& contact) {
  cs::SceneObject* other = contact.otherObject.get();
  if (!IsDisc(other)) return;
  switch (eType) {
    case EObstacle::WALL:
      StopOrdinaryDisc(*other);
      break;
    case EObstacle::BALL:
      break;  // the ball's sensor does the stopping
    case EObstacle::DRUM_BLAST:
      Explode(*other);
      break;
  }
}

void ObstaclesController::TriggerEnter(cs::SceneObject* other) {
  if (IsDisc(other)) StopOrdinaryDisc(*other);
}

void ObstaclesController::TriggerCollision(const cs::Contact& /*obj*/) {}

void ObstaclesController::StopOrdinaryDisc(cs::SceneObject& other) {
  BulletController* disc = other.GetComponent<BulletController>();
  // A power disc leaves before the effect as well, so it passes without a visible hit.
  if (!disc || disc->IsPower()) return;
  disc->Die();
  // Passing the disc places the effect where the disc is, not at the obstacle's origin, which can
  // be far off on a long wall.
  ShowHit(&other);
}

void ObstaclesController::Explode(cs::SceneObject& other) {
  ShowExplosion();
  if (BulletController* disc = other.GetComponent<BulletController>()) disc->Die();
  // Deferred: the blast below still measures from the drum where it stands.
  world().Destroy(&object());
  BlockController* block = blockController.get();
  if (!block) return;
  if (BlastHostages(*block)) return;  // a blast that reaches a hostage spares the enemies
  BlastEnemies(*block);
}

bool ObstaclesController::BlastHostages(BlockController& block) {
  cs::SceneObject* hostages = block.TrsHostages();
  if (!hostages) return false;
  bool hit = false;
  // Only direct children are looked at; a hostage nested deeper in the stage is not found.
  for (size_t i = 0; i < hostages->childCount(); ++i) {
    cs::SceneObject* child = hostages->child(i);
    HostageController* hostage = child->GetComponent<HostageController>();
    if (!hostage || !child->activeInHierarchy()) continue;
    // With a radius of 4, a hostage at 3.9 is hit. With the default radius of 0 nobody is, as no
    // distance is below zero.
    if (DistanceBetween(*child, object()) >= radius) continue;
    // The drum passes itself as the blast's centre, which the push reads, so it must still exist
    // here. The loop goes on after a hit, so every hostage in range dies.
    hostage->BoomExplosion(&object(), block.Level());
    hit = true;
  }
  return hit;
}

void ObstaclesController::BlastEnemies(BlockController& block) {
  cs::SceneObject* enemies = block.TrsEnemy();
  if (!enemies) return;
  for (size_t i = 0; i < enemies->childCount(); ++i) {
    cs::SceneObject* child = enemies->child(i);
    EnemyController* enemy = child->GetComponent<EnemyController>();
    // Unlike a hostage, an enemy has a live flag, so one that is already dead is not blasted
    // again.
    if (!enemy || !enemy->IsLive() || !child->activeInHierarchy()) continue;
    if (DistanceBetween(*child, object()) < radius) enemy->BoomExplosion(&object());
  }
}

void ObstaclesController::ShowHit(const cs::SceneObject* trs) {
  const cs::Vec3 at = (trs ? trs->transform() : transform()).position();
  if (MCache* cache = MCache::Instance())
    MCache::SpawnOneShot(world(), cache->FxHit(), at, kFxSeconds);
}

void ObstaclesController::ShowExplosion() {
  ImpactFeedback::Play(EImpact::BLAST);
  // Sound and effect are tested separately, so a missing one does not suppress the other.
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayExplosion();
  if (MCache* cache = MCache::Instance())
    MCache::SpawnOneShot(world(), cache->FxExplosion(), transform().position(), kFxSeconds);
}

}  // namespace curveshot
