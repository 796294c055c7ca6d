#pragma once
// EnemyController: one opponent of a stage, an ordinary enemy or the boss. It waits until its
// stage starts it, then runs at the player (a boss first walks its waypoints), attacks once it is
// closer than 1 m, stops and cheers when the level fails, and carries out its own death.
//
// - Creation: finds the navigation agent and the physics body on its object; hpOrigin := hP, and
//   a boss fills its health bar.
// - First frame: the player comes from the stage's level; the agent's speed := speedMove; an
//   enemy with speedMove 0 idles for good.
// - Animation goes out through the six hooks (PlayAnim…, PlayVitory); EnemyAnimition turns them
//   into animator parameters and completes each death (the stage hears of it, IsLive := false).
// - Timing: every delayed step counts real time (slow motion must not stretch a stun or a cheer);
//   the moves of a push-back run on game time. Only the push-back recovery is tagged with the
//   enemy as tween id, so killing "the enemy's tweens" (death, stop, destroy) cancels just that.
// - The navigation agent is restarted only by the delayed steps of a boss's hit recovery and of
//   the push-back recovery; StartMovePlayer and IsAllowMove = true leave it as it is.
// - A boss's health bar (imgHP) is shown once the boss is started and hidden after its death
//   push-back, when the bar's canvas belongs to the boss; a canvas elsewhere is left alone.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/multicast.h"
#include "engine/core/scene_object.h"
#include "game/flow/enums/enums.h"

namespace cs {
class NavigationAgent;
class Rigidbody;
class UiImage;
}  // namespace cs

namespace curveshot {

class BlockController;
class LevelController;
class PlayerController;

class EnemyController : public cs::Component {
 public:
  CS_COMPONENT(EnemyController)

  /// Seconds of real time a boss stands stunned after a hit before it steers again, and again
  /// before its agent walks.
  static constexpr float kStunSeconds = 1.5f;
  static constexpr float kStunRestartSeconds = 0.5f;
  /// [Units: m] closer than this (strictly) to the player, the enemy attacks.
  static constexpr float kAttackDistance = 1.0f;
  /// [Units: m] a boss this close to its waypoint heads for the next one.
  static constexpr float kWaypointReach = 0.5f;

  // Authored.
  EEnemy eEnemyType = EEnemy::NORMAL;
  /// Hit points; only a boss loses them. Ordinary enemies are authored with 0, so that killing
  /// one with the stage's last allowed shot never counts as a hit that left it alive.
  int32_t hP = 0;
  cs::Ref<cs::UiImage> imgHP;                        ///< a boss's health bar: fill = hP / hpOrigin
  int32_t damageChest = 0;                           ///< hit points a chest hit takes from a boss
  int32_t damageHand = 0;                            ///< hit points a hand hit takes from a boss
  float f_ForceBack = 1.0f;                          ///< [Units: m] backward step of a dying boss
  std::vector<cs::Ref<cs::SceneObject>> trs_Points;  ///< a boss's waypoints, walked in order
  float speedMove = 0.2f;  ///< [Units: m/s] agent speed; 0 never moves and idles
  cs::Asset<cs::AssetKind::kMaterial> matDie;  ///< put on the first part of the model when it dies
  bool isLive = true;
  int32_t int_IndexPoints = 0;  ///< the waypoint a boss is heading for

  // Run-time state.
  cs::Ref<BlockController> blockController;  ///< set by the stage's Init
  cs::Ref<PlayerController> player;          ///< the stage's player, taken on the first frame
  cs::Ref<cs::NavigationAgent> agent;
  bool isAllowMove = false;     ///< steers towards its goal only while true
  bool isWatingUnMove = false;  ///< set when a boss's hit recovery ends; nothing reads it
  bool isAttacking = false;     ///< never cleared: an enemy attacks once in its life
  bool isVitory = false;        ///< cheered once after the level failed
  float hpOrigin = 0;           ///< hP at creation: the health bar's full value
  cs::Ref<cs::Rigidbody> rb;
  bool bl_Back = true;  ///< one push-back recovery at a time

  // Animation hooks; EnemyAnimition subscribes on creation.
  cs::Multicast PlayAnimIdle;
  cs::Multicast PlayAnimRun;
  cs::Multicast PlayAnimAttack;
  cs::Multicast PlayAnimDamageHand;
  cs::Multicast PlayAnimDie;
  cs::Multicast PlayVitory;

  void DescribeFields(cs::FieldVisitor& v) override;
  void DescribeState(cs::FieldVisitor& v) override;

  // Properties.
  BlockController* GetBlockController() const;
  void SetBlockController(BlockController* block);
  EEnemy EEnemyType() const { return eEnemyType; }
  int32_t HP() const { return hP; }
  /// A boss hit: stores the hit points and updates the bar; at 0 or below the boss dies,
  /// otherwise it is stunned for 2 s of real time.
  void SetHP(int32_t value);
  int32_t DamageChest() const { return damageChest; }
  int32_t DamageHand() const { return damageHand; }
  bool IsLive() const { return isLive; }
  /// Storing false also stops the agent.
  void SetIsLive(bool value);
  bool IsAllowMove() const { return isAllowMove; }
  /// Storing false also stops the agent; storing true does not restart it.
  void SetIsAllowMove(bool value);

  /// The stage's fight begins: run (idle when speedMove is 0) and allow steering.
  void StartMovePlayer();
  /// Stops the enemy and lets it cheer: kills its tagged tweens; a live enemy then stops its
  /// agent, freezes its body, runs `befero` (may be empty) and cheers `time` s of real time later.
  void StartStopMovePlayer(std::function<void()> befero, float time);
  /// Death: kill count, vibration, death hook, frozen body, death material and a darkened
  /// figure; a boss is pushed back.
  void EnemyDie();
  /// Death by a blast centred on `boom`: dies, slides away and is pushed by the physics body.
  void BoomExplosion(cs::SceneObject* boom);
  /// The short slide after a blast (and the agent's restart if the enemy still lives).
  void BackToMe();
  /// A dying boss's slow-motion step backwards: time scale 0.2 for 0.5 s of game time.
  void BackToMeWhenDie();
  void AddForce(const cs::Vec3& vDir);

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnDestroyed() override;

 private:
  LevelController* Level() const;
  void Steer();
  void StartAttack();
  void WindUp();
  void StopAgent();
  void RestartAgent();
  void FillHealthBar(float fraction);
  void ShowHealthBar(bool show);
  void PutDeathMaterial();

  bool pushingBack_ = false;  // the boss's death push-back holds the time scale at 0.2
};

}  // namespace curveshot
