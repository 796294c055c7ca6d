#pragma once
// EnemyCollider: a hit zone of an enemy (chest, left or right hand), a trigger on a child of the
// enemy that follows its bone. A disc that touches it plays the hit sound and blood, ends unless
// it has power, kills an ordinary enemy outright or takes hit points from a boss, counts chest
// hits toward a power shot, and fails the level when the hit leaves the enemy alive after the
// stage's last allowed shot.
//
// - Creation: enemyController := the first EnemyController on this object or an ancestor.
// - Anything not tagged "Bullet", and every contact on a dead enemy's zone, is ignored.

#include "engine/core/component.h"
#include "game/flow/enums/enums.h"

namespace curveshot {

class EnemyController;

class EnemyCollider : public cs::Component {
 public:
  CS_COMPONENT(EnemyCollider)

  /// [Units: s] lifetime of the blood effect at the zone.
  static constexpr float kBloodSeconds = 1.0f;

  EComponentCollider componentCollider = EComponentCollider::CHEST;  ///< authored
  cs::Ref<EnemyController> enemyController;                          ///< found on creation

  void DescribeFields(cs::FieldVisitor& v) override;
  void DescribeState(cs::FieldVisitor& v) override;

 protected:
  void OnCreated() override;
  void OnTriggerEnter(const cs::Contact& contact) override;
};

}  // namespace curveshot
