#include "game/opponents/enemy_collider.h"

#include "engine/core/scene_object.h"
#include "game/flow/block_controller.h"
#include "game/flow/level_controller.h"
#include "game/fx/m_cache.h"
#include "game/fx/sound_manager.h"
#include "game/opponents/enemy_controller.h"
#include "game/shooting/bezier_curve.h"
#include "game/shooting/bullet_controller.h"
#include "game/shooting/player_controller.h"

namespace curveshot {
namespace {

// The chest hits in a row that would earn a power shot.
constexpr int32_t kChestHitsToPower = 2;

}  // namespace

void EnemyCollider::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "componentCollider", componentCollider);
}

void EnemyCollider::DescribeState(cs::FieldVisitor& v) {
  Field(v, "enemyController", enemyController);
}

void EnemyCollider::OnCreated() {
  enemyController = object().GetComponentInParent<EnemyController>();
}

void EnemyCollider::OnTriggerEnter(const cs::Contact& contact) {
  EnemyController* enemy = enemyController.get();
  if (!enemy || !enemy->IsLive()) return;
  cs::SceneObject* other = contact.otherObject.get();
  if (!other || !HasTag(other->tag(), ETagName::Bullet)) return;
  BlockController* block = enemy->GetBlockController();
  LevelController* level = block ? block->Level() : nullptr;

  BulletController* disc = other->GetComponent<BulletController>();
  const bool power = disc && disc->IsPower();
  if (disc) disc->SetIsKilled(true);
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayHit();
  if (MCache* cache = MCache::Instance())
    MCache::SpawnOneShot(world(), cache->FxBlood(), transform().position(), kBloodSeconds);
  if (disc && !power) disc->Die();
  // Runs the whole death at once, which may already clear the stage.
  if (enemy->EEnemyType() == EEnemy::NORMAL) enemy->EnemyDie();

  const bool boss = enemy->EEnemyType() == EEnemy::BOSS;
  if (componentCollider == EComponentCollider::CHEST) {
    if (level) {
      if (!power) level->countChestShoot += 1;
      level->SetIsPower(level->CountChestShoot() == kChestHitsToPower);
    }
    if (boss) enemy->SetHP(enemy->HP() - enemy->DamageChest());
  } else {
    if (level) {
      level->SetCountChestShoot(0);
      level->SetIsPower(false);
    }
    if (boss) enemy->SetHP(enemy->HP() - enemy->DamageHand());
  }

  if (!level) return;
  PlayerController* player = level->GetPlayerController();
  // A hit that leaves its enemy alive after the stage's last shot loses only once no disc is
  // left in the air: this power disc flies on and may meet the enemy's next hit zone, or
  // another disc may still take him. The flight's end asks again; asking here as well covers a
  // disc that touched the zone without a tracked flight. An ordinary enemy's hP is never
  // lowered by hits: the test reads its authored value (0 in the shipped templates).
  if (enemy->HP() >= 1 && level->ShotsUsedUp()) level->CheckShotsOut();
  if (player)
    if (BezierCurve* curve = player->object().GetComponent<BezierCurve>())
      curve->SetIsMoving(false);
}

}  // namespace curveshot
