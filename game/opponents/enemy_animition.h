#pragma once
// EnemyAnimition: the enemy's animation driver. Maps the six hooks of its EnemyController onto
// the animator's parameters ("idle", "run", "attackR", "damaged_hand", "victory", "die") and
// completes each death: the stage hears of it once and the enemy is marked dead.
//
// - Creation: enemyController := the EnemyController on this object; the handlers are added to
//   its hooks (idle, run, attack, damaged hand, victory, die).
// - Without an animator every handler does nothing, death included: such an enemy is never
//   marked dead and its stage never counts it.

#include "engine/core/component.h"

namespace cs {
class Animator;
}

namespace curveshot {

class EnemyController;

class EnemyAnimition : public cs::Component {
 public:
  CS_COMPONENT(EnemyAnimition)

  cs::Ref<cs::Animator> animator;            ///< authored; never looked up
  cs::Ref<EnemyController> enemyController;  ///< set on creation
  bool isDie = false;                        ///< the death animation has started

  void DescribeFields(cs::FieldVisitor& v) override;
  void DescribeState(cs::FieldVisitor& v) override;

  void PlayIdle();
  void PlayRun();
  void PlayAttack();
  void PlayDamagedHand();
  void PlayVictory();
  /// Once: the death animation, the stage's EnemyDie and IsLive := false.
  void PlayDie();

 protected:
  void OnCreated() override;
};

}  // namespace curveshot
