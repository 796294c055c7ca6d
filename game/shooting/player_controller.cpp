/*
 * Runs the player's two endings and translates its animation hooks into animator parameters.
 * WinWin chains tweens, each stage starting from the previous one's completion. A death passes
 * from BallExplosion or PlayerDie through PlayerPreDie, which updates the shared flags, and then
 * out through the PlayAnimDie hook. PlayerAnimation listens to the hooks, so the controller never
 * touches the animator itself.
 */
#include "game/shooting/player_controller.h"
#include "game/services/blast_push.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/tween/tween_system.h"
#include "game/flow/level_controller.h"
#include "game/shooting/camera_controller.h"
#include "game/ui/result_screens.h"
#include "game/ui/ui_manager.h"

namespace curveshot {
namespace {

constexpr float kTurnSeconds = 0.5f;
constexpr float kCameraTurnSeconds = 1.0f;
constexpr float kWinScreenDelay = 1.5f;  // real time, after the turn
const cs::Vec3 kVictoryHeading{0, 180, 0};
const cs::Vec3 kVictoryCameraAngles{5, 0, 0};

}  // namespace

void PlayerController::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "speedMove", speedMove);
  Field(v, "trsPosCamera", trsPosCamera);
}

void PlayerController::DescribeState(cs::FieldVisitor& v) {
  Field(v, "isMoving", isMoving);
  Field(v, "isAllowShoot", isAllowShoot);
  Field(v, "isLive", isLive);
  Field(v, "levelController", levelController);
}

cs::SceneObject* PlayerController::TrsPosCamera() const {
  return trsPosCamera.get();
}

LevelController* PlayerController::GetLevelController() const {
  return levelController.get();
}

void PlayerController::SetLevelController(LevelController* level) {
  levelController = level;
}

void PlayerController::OnCreated() {
  rb = object().GetComponent<cs::Rigidbody>();
}

// The camera turn and the win screen's delay both start when the player's turn completes. At
// normal time scale the camera turn takes 1 s of the 1.5 s delay, so the view rests for about half
// a second before the screen shows.
void PlayerController::WinWin() {
  Tweens(world()).Rotate(transform(), kVictoryHeading, kTurnSeconds).OnComplete([this] {
    CameraController* camera = CameraController::OfMainCamera(world());
    if (camera) {
      camera->SetTrsTarget(trsPosCamera.get());
      Tweens(world()).Rotate(camera->transform(), kVictoryCameraAngles, kCameraTurnSeconds);
    }
    // Outside the camera check, so the win screen still comes when there is no main camera
    // controller.
    Tweens(world())
        .DelayedCall(kWinScreenDelay,
                     [] {
                       if (UIManager* ui = UIManager::Instance())
                         if (UIWinController* win = ui->UIWin()) win->Show();
                     })
        .SetIgnoreTimeScale()
        .SetTarget(*this);
  });
}

// The flags change before the hook fires, so its listeners already see a dead player who cannot
// shoot.
void PlayerController::PlayerDie() {
  cs::log::Info("PlayerDie");
  PlayerPreDie();
  PlayAnimDie.Invoke();
}

// Closing isAllowShoot also makes the aim curve end a held aim on its next update. The level is
// given ENEMY_REACHED for a blast as well, since BallExplosion comes through here.
void PlayerController::PlayerPreDie() {
  isLive = false;
  if (LevelController* level = levelController.get()) level->FailLevel(EFailReason::ENEMY_REACHED);
  if (CameraController* camera = CameraController::OfMainCamera(world()))
    camera->SetTrsTarget(nullptr);
  isAllowShoot = false;
}

// The isLive check makes a second blast do nothing. A null boom still kills, but without a push,
// as there is no source to push away from.
void PlayerController::BallExplosion(cs::SceneObject* boom) {
  if (!isLive) return;
  PlayerDie();
  if (!boom) return;
  PushByBlast(rb.get(), boom, transform().position());
}

void PlayerAnimation::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "animator", animator);
  Field(v, "playerController", playerController);
}

// Without a player reference nothing is subscribed and the model ignores the hooks. PlayAttackL is
// not bound to a hook here.
void PlayerAnimation::OnCreated() {
  PlayerController* player = playerController.get();
  if (!player) return;
  player->PlayAnimIdle.AddListener([this] { PlayIdle(); });
  player->PlayAnimRun.AddListener([this] { PlayRun(); });
  player->PlayAnimAttackR.AddListener([this] { PlayAttackR(); });
  player->PlayAnimDamaged.AddListener([this] { PlayDamaged(); });
  player->PlayAnimVitory.AddListener([this] { PlayVictory(); });
  player->PlayAnimDie.AddListener([this] { PlayDie(); });
  player->PlayJump.AddListener([this] { PlayJump(); });
}

// The bools hold their value until another method changes them, so each method also clears the
// states it replaces. The attack flags are left alone here; PlayRun is what clears them.
void PlayerAnimation::PlayIdle() {
  if (cs::Animator* a = animator.get()) {
    a->SetBool("idle", true);
    a->SetBool("run", false);
    a->SetBool("jump", false);
  }
}

void PlayerAnimation::PlayRun() {
  if (cs::Animator* a = animator.get()) {
    a->SetBool("idle", false);
    a->SetBool("run", true);
    a->SetBool("attackR", false);
    a->SetBool("attackL", false);
  }
}

void PlayerAnimation::PlayAttackR() {
  if (cs::Animator* a = animator.get()) {
    a->SetBool("attackR", true);
    a->SetBool("run", false);
  }
}

void PlayerAnimation::PlayAttackL() {
  if (cs::Animator* a = animator.get()) {
    a->SetBool("attackL", true);
    a->SetBool("run", false);
  }
}

// Damage, victory and death use triggers instead of bools, so no other method here has to reset
// them.
void PlayerAnimation::PlayDamaged() {
  if (cs::Animator* a = animator.get()) a->SetTrigger("damaged");
}

void PlayerAnimation::PlayVictory() {
  if (cs::Animator* a = animator.get()) a->SetTrigger("victory");
}

void PlayerAnimation::PlayDie() {
  if (cs::Animator* a = animator.get()) a->SetTrigger("die");
}

// The jump flag stays set until PlayIdle clears it; PlayRun does not touch it.
void PlayerAnimation::PlayJump() {
  if (cs::Animator* a = animator.get()) {
    a->SetBool("jump", true);
    a->SetBool("run", false);
  }
}

}  // namespace curveshot
