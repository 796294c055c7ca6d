#include "game/shooting/bullet_controller.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/trail_renderer.h"
#include "engine/tween/tween_system.h"
#include "game/flow/block_controller.h"
#include "game/flow/enums/enums.h"
#include "game/flow/level_controller.h"
#include "game/fx/m_cache.h"
#include "game/fx/sound_manager.h"
#include "game/opponents/hostage_controller.h"
#include "game/shooting/bezier_curve.h"
#include "game/shooting/player_controller.h"

namespace curveshot {
namespace {

constexpr int kPathResolution = 10;
constexpr float kFxHitLifetime = 1.0f;

}  // namespace

void BulletController::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "f_SpeedRotate", f_SpeedRotate);
  Field(v, "f_SpeedMove", f_SpeedMove);
}

void BulletController::DescribeState(cs::FieldVisitor& v) {
  Field(v, "bezierCurve", bezierCurve);
  Field(v, "playerController", playerController);
  Field(v, "trailRenderer", trailRenderer);
  Field(v, "isPower", isPower);
  Field(v, "isKilled", isKilled);
}

BezierCurve* BulletController::MBezierCurve() const {
  return bezierCurve.get();
}

PlayerController* BulletController::GetPlayerController() const {
  return playerController.get();
}

void BulletController::SetMBezierCurve(BezierCurve* curve) {
  bezierCurve = curve;
}

void BulletController::SetPlayerController(PlayerController* player) {
  playerController = player;
}

void BulletController::OnCreated() {
  trailRenderer = object().GetComponentInChildren<cs::TrailRenderer>();
  HidePower();
}

void BulletController::OnFirstFrame() {
  PlayerController* player = playerController.get();
  LevelController* level = player ? player->GetLevelController() : nullptr;
  if (!level || !level->IsPower()) return;
  isPower = true;
  level->SetIsPower(false);
  level->SetCountChestShoot(0);
}

void BulletController::OnUpdate() {
  // Per frame, not per second: the spin does not slow down with the aiming time scale.
  if (object().childCount() == 0) return;
  cs::Transform& model = object().child(0)->transform();
  model.SetLocalRotation(model.localRotation() * cs::QuatFromEuler(cs::Vec3(0, -f_SpeedRotate, 0)));
}

void BulletController::StartMove(std::span<const cs::Vec3> waypoints) {
  Tweens(world())
      .MovePath(transform(), waypoints, f_SpeedMove)
      .SetResolution(kPathResolution)
      .SetId(this)
      .OnComplete([this] { OnPathEnd(); });
}

namespace {

// A disc still in the air when an earlier one took the stage's last enemy has cost nothing: the
// player is already on the way out (or has won), so its miss must not fail the level.
bool StageStillFought(const LevelController& level) {
  if (level.GetEStatusLevel() != EStatusLevel::DOING) return false;
  const BlockController* stage = level.CurrentBlockController();
  return stage && !stage->IsDone();
}

}  // namespace

void BulletController::OnPathEnd() {
  PlayerController* player = playerController.get();
  LevelController* level = player ? player->GetLevelController() : nullptr;
  if (level && level->LimitShoot() != 0 && !isKilled &&
      level->CurrentShoot() >= level->LimitShoot() && StageStillFought(*level)) {
    player->SetIsAllowShoot(false);
    level->FailLevel(EFailReason::OUT_OF_SHOTS);
  }
  world().Destroy(&object());
}

void BulletController::OnTriggerEnter(const cs::Contact& contact) {
  cs::SceneObject* other = contact.otherObject.get();
  if (!other || !HasTag(other->tag(), ETagName::Hostage)) return;
  ShowFxHit();
  if (HostageController* hostage = other->GetComponent<HostageController>())
    hostage->PlayAnimDie.Invoke();
  PlayerController* player = playerController.get();
  if (LevelController* level = player ? player->GetLevelController() : nullptr)
    level->FailLevel(EFailReason::HOSTAGE_HIT);
  world().Destroy(&object());
}

void BulletController::Die() {
  if (BezierCurve* curve = bezierCurve.get()) curve->SetIsMoving(false);
  world().Destroy(&object());
}

void BulletController::ShowPower() {
  if (cs::TrailRenderer* trail = trailRenderer.get())
    trail->object().SetActive(true);
  else
    cs::log::Error("trailRenderer is NULL");
}

void BulletController::HidePower() {
  if (cs::TrailRenderer* trail = trailRenderer.get())
    trail->object().SetActive(false);
  else
    cs::log::Error("trailRenderer is NULL");
}

void BulletController::ShowFxHit() {
  if (MCache* cache = MCache::Instance())
    MCache::SpawnOneShot(world(), cache->FxBlood(), transform().position(), kFxHitLifetime);
}

void PlayerShoot::OnCreated() {
  controller = object().GetComponentInParent<BezierCurve>();
  player = object().GetComponentInParent<PlayerController>();
}

void PlayerShoot::Shoot() {
  PlayerController* p = player.get();
  if (!p || !p->IsAllowShoot()) return;
  if (BezierCurve* curve = controller.get()) curve->IVShoot();
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayShoot();
}

bool PlayerShoot::OnMessage(std::string_view method) {
  if (method != "Shoot") return false;
  Shoot();
  return true;
}

}  // namespace curveshot
