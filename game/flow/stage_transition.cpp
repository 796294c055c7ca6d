/*
 * Moves the player from a cleared stage to the next as a chain of callbacks: Begin, RunOut,
 * Arrive, Hop, Land. Each step schedules the next through a delayed call or a tween's completion,
 * and the captured shared pointer keeps the object alive between steps. Steps look the player up
 * again, since time has passed, and a missing player ends the chain. After the last stage Arrive
 * ends in the win instead of scheduling a hop.
 */
#include "game/flow/stage_transition.h"

#include <array>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "game/flow/block_controller.h"
#include "game/flow/level_controller.h"
#include "game/shooting/bezier_curve.h"
#include "game/shooting/camera_controller.h"
#include "game/shooting/player_controller.h"
#include "game/ui/ui_gameplay_controller.h"
#include "game/ui/ui_manager.h"

namespace curveshot {
namespace {

// A missing or empty point yields the world origin, so callers need no null check.
cs::Vec3 PointOf(const BlockController& stage, size_t index) {
  const auto& points = stage.ArrPoint();
  if (index >= points.size() || !points[index]) return cs::Vec3(0);
  return points[index]->transform().position();
}

}  // namespace

StageTransition::StageTransition(LevelController& level) : level_(level) {}

void StageTransition::Begin(LevelController& level) {
  PlayerController* player = level.GetPlayerController();
  BlockController* stage = level.CurrentBlockController();
  if (!player || !stage) return;
  // Built with plain new because the constructor is private and std::make_shared cannot reach it.
  // A shared pointer must own the object before RunOut calls shared_from_this.
  std::shared_ptr<StageTransition> move(new StageTransition(level));
  stage->AllHostageMoveOut();
  player->SetIsAllowShoot(false);
  if (BezierCurve* curve = player->object().GetComponent<BezierCurve>()) curve->ClearPointShow();
  move->vTarget = PointOf(*stage, 1);
  // Taking the player's own height keeps the run level, whatever the height of the exit point.
  move->vTarget.y = player->transform().position().y;
  player->PlayAnimRun.Invoke();
  Tweens(level.world())
      .DelayedCall(kWaitSeconds, [move] { move->RunOut(); })
      .SetIgnoreTimeScale()
      .SetId(&level)
      .SetTarget(level);
}

void StageTransition::RunOut() {
  PlayerController* player = level_.GetPlayerController();
  // The player may have died during the wait, in which case the run never starts.
  if (!player || !player->IsLive()) return;
  player->SetIsMoving(true);
  const float distance = glm::distance(player->transform().position(), vTarget);
  // currentBlock still names the cleared stage here: with 3 stages, index 2 is the last, as 2 + 1
  // >= 3. The camera then lets go of the player before the final run.
  const bool lastStage = level_.currentBlock + 1 >= static_cast<int32_t>(level_.arrBlock.size());
  if (lastStage)
    if (CameraController* camera = CameraController::OfMainCamera(level_.world()))
      camera->SetTrsTarget(nullptr);
  // Duration is distance over speed, so 12 units at speed 4 take 3 seconds. A speed of 0 or less
  // gives a duration of 0 instead of a division by zero.
  const float speed = player->SpeedMove();
  Tweens(level_.world())
      .Move(player->transform(), vTarget, speed > 0 ? distance / speed : 0.0f)
      .SetEase(cs::Ease::kLinear)
      .SetId(&level_)
      .OnComplete([self = shared_from_this()] { self->Arrive(); });
}

void StageTransition::Arrive() {
  PlayerController* player = level_.GetPlayerController();
  if (!player) return;
  ++level_.currentBlock;
  if (level_.currentBlock >= static_cast<int32_t>(level_.arrBlock.size())) {
    level_.DoneLevel();
    level_.SetTimeScale(1);
    return;
  }
  if (BlockController* next = level_.CurrentBlockController()) {
    // The shot count starts afresh under the next stage's limit. vTarget, the exit until now,
    // becomes the standing point that Hop aims for.
    level_.limitShoot = next->LimitShoot();
    level_.currentShoot = 0;
    vTarget = PointOf(*next, 0);
  }
  // Must follow the increment above, because it fits the aim to whichever stage is current.
  level_.UpdateDistanceBullet();
  // Discs of the cleared stage would hang in the air behind the player: hide, not destroy.
  cs::SceneObject* holder = level_.TrsBullet();
  for (size_t i = 0; i < holder->childCount(); ++i)
    holder->child(i)->SetActive(false);
  player->PlayJump.Invoke();
  player->SetIsMoving(false);
  Tweens(level_.world())
      .DelayedCall(kWaitSeconds, [self = shared_from_this()] { self->Hop(); })
      .SetIgnoreTimeScale()
      .SetId(&level_)
      .SetTarget(level_);
}

void StageTransition::Hop() {
  PlayerController* player = level_.GetPlayerController();
  if (!player) return;
  player->SetIsMoving(true);
  // The hop tween follows game time, so slow motion left over from the cleared stage would stretch
  // it.
  level_.SetTimeScale(1);
  const cs::Vec3 s = player->transform().position();
  const cs::Vec3 t = vTarget;
  // The control point lies midway between the ends at a fixed height of 5. It pulls the curve
  // without being reached: from height 0 to height 0, the middle of the arc is at 0.5 * 5 = 2.5.
  const cs::Vec3 m = (s + t) * 0.5f;
  const cs::Vec3 b{m.x, kHopApex, m.z};
  // Parameters 0 .. 19/20: the hop ends at 0.95 of the arc, short of the standing point.
  std::array<cs::Vec3, kHopWaypoints> waypoints;
  for (int k = 0; k < kHopWaypoints; ++k)
    waypoints[k] = level_.GetPoint(static_cast<float>(k) / kHopWaypoints, s, b, t);
  Tweens(level_.world())
      .MovePath(player->transform(), waypoints, kHopSeconds)
      .SetResolution(kHopResolution)
      .SetEase(cs::Ease::kLinear)
      .SetId(&level_)
      .OnComplete([self = shared_from_this()] { self->Land(); });
}

void StageTransition::Land() {
  PlayerController* player = level_.GetPlayerController();
  if (!player) return;
  player->PlayAnimIdle.Invoke();
  // Enemies start only now, on landing, and shooting is allowed again just after.
  if (BlockController* stage = level_.CurrentBlockController()) stage->StartAllMove();
  player->SetIsMoving(false);
  player->SetIsAllowShoot(true);
  if (UIGameplayController* hud = UIManager::Gameplay()) hud->Show(EUIGameplayType::BOSS_BATTLE);
}

}  // namespace curveshot
