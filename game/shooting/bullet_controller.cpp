/*
 * Carries a thrown disc from hand-over to destruction and links the throwing clip to the aim
 * curve. The curve sets the disc's references first and then calls StartMove, which raises
 * isFlying and starts the path tween. A flight that ends on the path or through Die reports to the
 * level once, with isFlying as the guard, while a hostage hit fails the level directly.
 */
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
  Field(v, "isFlying", isFlying);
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

// The trail has to be looked up before HidePower, which works through that reference and logs an
// error when it is empty.
void BulletController::OnCreated() {
  trailRenderer = object().GetComponentInChildren<cs::TrailRenderer>();
  HidePower();
}

// Waits for the first frame because the player reference, and with it the level, is set only after
// the disc has been instantiated. Clearing the level's power flag and chest count here means that
// one disc uses them up.
void BulletController::OnFirstFrame() {
  LevelController* level = Level();
  if (!level || !level->IsPower()) return;
  isPower = true;
  level->SetIsPower(false);
  level->SetCountChestShoot(0);
}

void BulletController::OnUpdate() {
  // Per frame, not per second: the spin does not slow down with the aiming time scale.
  if (object().childCount() == 0) return;
  cs::Transform& model = object().child(0)->transform();
  // Multiplying on the right turns the model about its own y axis. At 10 degrees a frame, a full
  // turn takes 36 frames.
  model.SetLocalRotation(model.localRotation() * cs::QuatFromEuler(cs::Vec3(0, -f_SpeedRotate, 0)));
}

void BulletController::StartMove(std::span<const cs::Vec3> waypoints) {
  isFlying = true;
  Tweens(world())
      .MovePath(transform(), waypoints, f_SpeedMove)
      .SetResolution(kPathResolution)
      .SetId(this)
      .OnComplete([this] { OnPathEnd(); });
}

// Null until SetPlayerController has been called, or when the player has no level, so callers
// check the result.
LevelController* BulletController::Level() const {
  PlayerController* player = playerController.get();
  return player ? player->GetLevelController() : nullptr;
}

// The flag drops before the level is asked, so this disc no longer counts as flying during
// CheckShotsOut. A second call, such as a path end after Die, returns early.
void BulletController::EndFlight() {
  if (!isFlying) return;
  isFlying = false;
  if (LevelController* level = Level()) level->CheckShotsOut();
}

void BulletController::OnPathEnd() {
  EndFlight();
  world().Destroy(&object());
}

// Contacts with other tags are ignored here. A tagged object without a HostageController still
// costs the level; only its death animation is left out.
void BulletController::OnTriggerEnter(const cs::Contact& contact) {
  cs::SceneObject* other = contact.otherObject.get();
  if (!other || !HasTag(other->tag(), ETagName::Hostage)) return;
  ShowFxHit();
  if (HostageController* hostage = other->GetComponent<HostageController>())
    hostage->PlayAnimDie.Invoke();
  // Cleared directly instead of through EndFlight, because FailLevel already decides the outcome
  // and a later EndFlight must not ask for a shot count.
  isFlying = false;
  if (LevelController* level = Level()) level->FailLevel(EFailReason::HOSTAGE_HIT);
  world().Destroy(&object());
}

void BulletController::OnDisabled() {
  // Hidden with the cleared stage's discs: it no longer counts as in the air.
  isFlying = false;
}

void BulletController::Die() {
  if (BezierCurve* curve = bezierCurve.get()) curve->SetIsMoving(false);
  EndFlight();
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

// Searches upwards because the curve and the player sit on a parent of the animated model.
void PlayerShoot::OnCreated() {
  controller = object().GetComponentInParent<BezierCurve>();
  player = object().GetComponentInParent<PlayerController>();
}

// Permission is checked again because it may have been withdrawn between the release and the
// clip's event, for example by the player's death.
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
