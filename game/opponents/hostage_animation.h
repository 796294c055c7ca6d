#pragma once
// HostageAnimation: the hostage's animation driver. Maps the hooks of its HostageController onto
// the animator's parameters "idle", "run", "attack", "damaged_hand", "victory" and "die".
//
// - Creation: hostageController := the HostageController on this object; animator := the first
//   Animator on this object or an active descendant. The handlers are then added: PlayIdle to
//   PlayAnimIdle, PlayRun to PlayAnimRun, PlayVictory to PlayAnimVitory, PlayDie to PlayAnimDie.
//   PlayAttack and PlayDamagedHand hang on no hook.
// - Without an animator every handler does nothing; the hostage's death still fails the level,
//   since that is not the driver's business.
// - The hostage's attack parameter is "attack" (the enemy's is "attackR").

#include "engine/core/component.h"

namespace cs {
class Animator;
}

namespace curveshot {

class HostageController;

class HostageAnimation : public cs::Component {
 public:
  CS_COMPONENT(HostageAnimation)

  // Run-time state, all found or set here.
  cs::Ref<cs::Animator> animator;
  cs::Ref<HostageController> hostageController;
  bool isDie = false;  ///< the death animation has been started; never cleared

  void DescribeState(cs::FieldVisitor& v) override;

  void PlayIdle();
  void PlayRun();
  void PlayAttack();
  void PlayDamagedHand();
  void PlayVictory();
  /// Triggers "die" the first time only.
  void PlayDie();

 protected:
  void OnCreated() override;
};

}  // namespace curveshot
