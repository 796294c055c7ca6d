#include "game/opponents/enemy_controller.h"

#include <utility>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/nav/navigation_surface.h"
#include "engine/tween/tween_system.h"
#include "game/flow/block_controller.h"
#include "game/flow/level_controller.h"

namespace curveshot {

void EnemyController::DescribeFields(cs::FieldVisitor& v) {
  cs::Field(v, "eEnemy", eEnemy);
  cs::Field(v, "speed", speed);
  cs::Field(v, "hP", hP);
  cs::Field(v, "isLive", isLive);
}

void EnemyController::DescribeState(cs::FieldVisitor& v) {
  cs::Field(v, "blockController", blockController);
  cs::Field(v, "isAllowMove", isAllowMove);
  cs::Field(v, "isVitory", isVitory);
}

void EnemyController::StartMovePlayer() {
  isAllowMove = true;
}

void EnemyController::StartStopMovePlayer(std::function<void()> befero, float time) {
  // A stop replaces whatever this enemy had scheduled (a cheer of an earlier stop).
  if (cs::TweenSystem* tweens = world().GetSystem<cs::TweenSystem>()) tweens->Kill(this);
  if (!isLive) return;
  isAllowMove = false;
  if (befero) befero();
  if (time <= 0) {
    isVitory = true;
    return;
  }
  // Real time: the fail sequence may have slowed the game, the cheer must not wait for it.
  cs::Tweens(world())
      .DelayedCall(time,
                   [this] {
                     if (isLive) isVitory = true;
                   })
      .SetIgnoreTimeScale(true)
      .SetId(this)
      .SetTarget(*this);
}

}  // namespace curveshot
