#pragma once
// PlayerController: the flags the aim curve, the level and the enemies share about the player,
// its animation hooks, and the two endings from the player's side: the victory turn and death.
// PlayerAnimation turns the hooks into animation parameters.

#include "engine/core/component.h"
#include "engine/core/multicast.h"
#include "engine/core/scene_object.h"

namespace cs {
class Animator;
class Rigidbody;
class SceneObject;
}  // namespace cs

namespace curveshot {

class LevelController;

class PlayerController : public cs::Component {
 public:
  CS_COMPONENT(PlayerController)

  // Authored.
  float speedMove = 4;                    ///< [Units: m/s] run between stages
  cs::Ref<cs::SceneObject> trsPosCamera;  ///< where the camera goes for the victory view

  // State.
  bool isMoving = false;  ///< running or hopping between stages; touches are ignored
  bool isAllowShoot = false;
  bool isLive = true;
  cs::Ref<LevelController> levelController;  ///< set by the level on its creation
  cs::Ref<cs::Rigidbody> rb;

  // Animation hooks; PlayerAnimation subscribes on creation.
  cs::Multicast PlayAnimIdle;
  cs::Multicast PlayAnimRun;
  cs::Multicast PlayAnimAttackR;
  cs::Multicast PlayAnimDamaged;
  cs::Multicast PlayAnimDie;
  cs::Multicast PlayAnimVitory;
  cs::Multicast PlayJump;

  void DescribeFields(cs::FieldVisitor& v) override;
  void DescribeState(cs::FieldVisitor& v) override;

  float SpeedMove() const { return speedMove; }
  cs::SceneObject* TrsPosCamera() const;
  bool IsMoving() const { return isMoving; }
  void SetIsMoving(bool value) { isMoving = value; }
  bool IsAllowShoot() const { return isAllowShoot; }
  void SetIsAllowShoot(bool value) { isAllowShoot = value; }
  bool IsLive() const { return isLive; }
  void SetIsLive(bool value) { isLive = value; }
  LevelController* GetLevelController() const;
  void SetLevelController(LevelController* level);

  /// Victory turn: face 180° in 0.5 s, then the camera goes to trsPosCamera and the win
  /// screen shows 1.5 s of real time later.
  void WinWin();
  void PlayerDie();
  /// Death's bookkeeping: not alive, level failed, camera stops following, no shooting.
  void PlayerPreDie();
  /// Death by a blast at `boom`, with a push away from it. A dead player is left alone.
  void BallExplosion(cs::SceneObject* boom);

 protected:
  void OnCreated() override;
};

/// On the player's animated model: sets the animator's parameters for each hook.
class PlayerAnimation : public cs::Component {
 public:
  CS_COMPONENT(PlayerAnimation)

  cs::Ref<cs::Animator> animator;
  cs::Ref<PlayerController> playerController;

  void DescribeFields(cs::FieldVisitor& v) override;

  void PlayIdle();
  void PlayRun();
  void PlayAttackR();
  void PlayAttackL();
  void PlayDamaged();
  void PlayVictory();
  void PlayDie();
  void PlayJump();

 protected:
  void OnCreated() override;
};

}  // namespace curveshot
