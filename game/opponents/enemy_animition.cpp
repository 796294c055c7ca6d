/*
 * Turns an enemy's animation hooks into animator parameters and finishes its death. OnCreated
 * subscribes one handler per hook, and each handler looks the animator up again and does nothing
 * without one. Idle and run are lasting flags that the handlers keep opposed, while attack, hand
 * damage, victory and death are one-time triggers.
 */
#include "game/opponents/enemy_animition.h"

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "game/flow/block_controller.h"
#include "game/opponents/enemy_controller.h"

namespace curveshot {

void EnemyAnimition::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "animator", animator);
}

void EnemyAnimition::DescribeState(cs::FieldVisitor& v) {
  Field(v, "enemyController", enemyController);
  Field(v, "isDie", isDie);
}

void EnemyAnimition::OnCreated() {
  // Subscribing at creation is early enough for the idle hook that EnemyController fires on its
  // first frame.
  EnemyController* enemy = object().GetComponent<EnemyController>();
  enemyController = enemy;
  if (!enemy) return;
  enemy->PlayAnimIdle.AddListener([this] { PlayIdle(); });
  enemy->PlayAnimRun.AddListener([this] { PlayRun(); });
  enemy->PlayAnimAttack.AddListener([this] { PlayAttack(); });
  enemy->PlayAnimDamageHand.AddListener([this] { PlayDamagedHand(); });
  enemy->PlayVitory.AddListener([this] { PlayVictory(); });
  enemy->PlayAnimDie.AddListener([this] { PlayDie(); });
}

void EnemyAnimition::PlayIdle() {
  if (cs::Animator* a = animator.get()) {
    a->SetBool("idle", true);
    a->SetBool("run", false);
  }
}

void EnemyAnimition::PlayRun() {
  if (cs::Animator* a = animator.get()) {
    a->SetBool("idle", false);
    a->SetBool("run", true);
    a->SetBool("attackR", false);  // drops an attack that has not been played yet
  }
}

void EnemyAnimition::PlayAttack() {
  if (cs::Animator* a = animator.get()) {
    a->SetTrigger("attackR");
    a->SetBool("run", false);
  }
}

void EnemyAnimition::PlayDamagedHand() {
  if (cs::Animator* a = animator.get()) a->SetTrigger("damaged_hand");
}

void EnemyAnimition::PlayVictory() {
  if (cs::Animator* a = animator.get()) a->SetTrigger("victory");
}

void EnemyAnimition::PlayDie() {
  cs::Animator* a = animator.get();
  if (!a || isDie) return;
  // Set before the calls below, so a repeated die hook can't report the same death twice.
  isDie = true;
  a->SetTrigger("die");
  EnemyController* enemy = enemyController.get();
  if (!enemy) return;
  // The stage is told before this handler clears isLive; an enemy without a block is still marked
  // dead.
  if (BlockController* block = enemy->GetBlockController()) block->EnemyDie();
  enemy->SetIsLive(false);
}

}  // namespace curveshot
