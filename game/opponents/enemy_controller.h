#pragma once
// EnemyController: one enemy of a stage. It waits until its stage starts it, then chases the
// player; the stage stops it when the level fails.
//
// For now the enemy is its state only: StartMovePlayer allows it to move, StartStopMovePlayer
// stops it at once, runs the given step and marks the cheer `time` seconds of real time later.

#include <functional>

#include "engine/core/component.h"
#include "engine/core/multicast.h"
#include "game/flow/enums/enums.h"

namespace curveshot {

class BlockController;

class EnemyController : public cs::Component {
 public:
  CS_COMPONENT(EnemyController)

  EEnemy eEnemy = EEnemy::NORMAL;
  float speed = 2;  ///< [Units: m/s]; 0 stands still
  int32_t hP = 0;
  bool isLive = true;                        ///< false once dead
  cs::Ref<BlockController> blockController;  ///< set by the stage's Init

  // State.
  bool isAllowMove = false;  ///< steering towards the player is allowed
  bool isVitory = false;     ///< cheered after it was stopped

  void DescribeFields(cs::FieldVisitor& v) override;
  void DescribeState(cs::FieldVisitor& v) override;

  /// Run animation if its speed is not 0, else idle; allowed to move.
  void StartMovePlayer();
  /// Stops the enemy `time` seconds from now, after running `befero` (may be empty).
  void StartStopMovePlayer(std::function<void()> befero, float time);

  bool IsLive() const { return isLive; }
  bool IsAllowMove() const { return isAllowMove; }
  bool IsVitory() const { return isVitory; }
};

}  // namespace curveshot
