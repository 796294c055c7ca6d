#pragma once
// LevelController: the root of every level template. Holds the chain of stages and the index of
// the one being played, counts shots, kills and chest hits, keeps the level's status, starts the
// level on the player's first release, and runs the win and fail sequences.
//
// - Creation: links itself into its player; gathers the children of `trsBlock` as stages, in
//   child order, calling Init on each and summing their live enemies into totalEnemy.
// - First frame: the main camera follows the player; the aim curve is fitted to stage 0.
// - Results are final: a level that is DONE can no longer fail, and one that FAILED can no
//   longer be won (no stage hand-over, no DoneLevel). A failed level's FailLevel still repeats
//   its whole sequence on each call.
// - The shots of a stage are out only when no disc is left in the air (CheckShotsOut).

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "game/flow/enums/enums.h"

namespace cs {
class SceneObject;
}

namespace curveshot {

class BlockController;
class PlayerController;

class LevelController : public cs::Component {
 public:
  CS_COMPONENT(LevelController)

  // Authored.
  cs::Ref<PlayerController> playerController;       ///< the player of this level
  cs::Ref<cs::SceneObject> trsBlock;                ///< its children are the stages, in order
  cs::Ref<cs::SceneObject> trsBullet;               ///< thrown discs are created under it
  std::vector<cs::Ref<BlockController>> arrBlock;   ///< rebuilt on creation from trsBlock
  EStatusLevel eStatusLevel = EStatusLevel::DOING;  ///< status of the level

  // Play state (not authored; a copy of a level starts from these defaults).
  int32_t currentBlock = 0;     ///< index in arrBlock of the stage being played
  int32_t countChestShoot = 0;  ///< chest hits counted toward a power shot
  int32_t countToPower = 2;     ///< declared threshold; nothing reads it
  bool isPower = false;         ///< never becomes true (see SetIsPower)
  int32_t limitShoot = 0;       ///< shots allowed in the current stage; 0 = unlimited
  int32_t currentShoot = 0;     ///< shots used in the current stage
  bool isEnemyAttackPlayer = false;
  bool isStart = false;
  int32_t countEnemyDie = 0;
  int32_t totalEnemy = 0;                      ///< live enemies of all stages at creation
  EFailReason failReason = EFailReason::NONE;  ///< why the level was lost; NONE while not lost

  void DescribeFields(cs::FieldVisitor& v) override;
  void DescribeState(cs::FieldVisitor& v) override;

  // Properties.
  PlayerController* GetPlayerController() const;
  int32_t CountChestShoot() const { return countChestShoot; }
  void SetCountChestShoot(int32_t value) { countChestShoot = value; }
  bool IsPower() const { return isPower; }
  /// Stores false whatever is given: the level never hands out a power disc.
  void SetIsPower(bool value);
  int32_t CountToPower() const { return countToPower; }
  void SetCountToPower(int32_t value) { countToPower = value; }
  /// The disc holder; created on first use as a child "trsBullets" when none is authored.
  cs::SceneObject* TrsBullet();
  void SetTrsBullet(cs::SceneObject* holder) { trsBullet = holder; }
  int32_t LimitShoot() const { return limitShoot; }
  void SetLimitShoot(int32_t value) { limitShoot = value; }
  int32_t CurrentShoot() const { return currentShoot; }
  void SetCurrentShoot(int32_t value) { currentShoot = value; }
  EStatusLevel GetEStatusLevel() const { return eStatusLevel; }
  void SetEStatusLevel(EStatusLevel value) { eStatusLevel = value; }
  bool IsStart() const { return isStart; }
  void SetIsStart(bool value) { isStart = value; }
  int32_t CountEnemyDie() const { return countEnemyDie; }
  /// Stores the count and moves the progress bar to count / totalEnemy (0 when the level has
  /// no enemy at all, never a NaN).
  void SetCountEnemyDie(int32_t value);
  int32_t TotalEnemy() const { return totalEnemy; }
  int32_t CurrentBlock() const { return currentBlock; }
  BlockController* CurrentBlockController() const;

  /// The first release outside the UI: the HUD goes to NORMAL_BATTLE, shooting is allowed and
  /// stage 0's enemies start.
  void StartLevel();
  /// Win: status DONE, victory animation and turn, win sound and effect.
  void DoneLevel();
  /// Fail: lose screen, time scale 1, status FAIL, every enemy and the player stopped.
  /// `why` is shown on the lose card.
  void FailLevel(EFailReason why = EFailReason::NONE);
  EFailReason FailReason() const { return failReason; }
  void StopMoveAllEnemy();
  void PlayerStopMove();
  void SetTimeScale(float timeScale);
  /// The stage's shots are used up (a limit is set and CurrentShoot has reached it) and no disc
  /// is still in the air: a stage that is still being fought is lost (OUT_OF_SHOTS). Called
  /// whenever a disc's flight ends, after a hit that leaves an enemy alive and after a shot
  /// that could not fly. Does nothing while any disc flies, once the stage is cleared, or once
  /// the level has a result.
  void CheckShotsOut();
  /// The shots of the current stage are used up (always false without a limit).
  bool ShotsUsedUp() const { return limitShoot != 0 && currentShoot >= limitShoot; }
  /// A disc under the disc holder is still in the air.
  bool AnyDiscFlying() const;
  /// Lets the first enemy that reaches the player attack; later calls do nothing.
  void Handle_Enemy_Attack_Player(const std::function<void()>& action);
  /// The current stage is cleared: move on to the next one, or win after the last.
  void Handle_DoneBlock();
  /// The hop's curve: the quadratic Bezier point from vS over vB to vE.
  cs::Vec3 GetPoint(float t, const cs::Vec3& vS, const cs::Vec3& vB, const cs::Vec3& vE) const;

  /// Fits the aim curve's depth to the current stage's floor.
  void UpdateDistanceBullet();

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;

 private:
  void ShowFxWin();
};

}  // namespace curveshot
