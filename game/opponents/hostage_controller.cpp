#include "game/opponents/hostage_controller.h"
#include "game/services/blast_push.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/tween/tween_system.h"
#include "game/flow/level_controller.h"

namespace curveshot {
namespace {

constexpr float kSideYaw = 90.0f;   // [Units: deg] facing along the run-out
constexpr float kBackYaw = 180.0f;  // [Units: deg] facing the player once out of the way

}  // namespace

void HostageController::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "timeMove", timeMove);
  Field(v, "trsText", trsText);
}

void HostageController::DescribeState(cs::FieldVisitor& v) {
  Field(v, "rb", rb);
}

void HostageController::OnCreated() {
  rb = object().GetComponent<cs::Rigidbody>();
}

void HostageController::MoveToTarget() {
  if (cs::SceneObject* label = trsText.get()) label->SetActive(false);
  PlayAnimRun.Invoke();

  const bool right = transform().position().x > 0;
  const float yaw = right ? kSideYaw : -kSideYaw;
  const float targetX = right ? kRunOutX : -kRunOutX;
  cs::TweenSystem& tweens = Tweens(world());
  tweens.Rotate(transform(), cs::Vec3(0, yaw, 0), timeMove * 0.5f);
  // Only x is driven: whatever moves y or z meanwhile (nothing, normally) is left alone.
  tweens
      .To([this] { return transform().position().x; },
          [this](float x) {
            cs::Vec3 p = transform().position();
            p.x = x;
            transform().SetPosition(p);
          },
          targetX, timeMove)
      .SetEase(cs::Ease::kLinear)
      .SetTarget(*this)
      .OnComplete([this] { FaceThePlayer(); });
}

void HostageController::FaceThePlayer() {
  PlayAnimIdle.Invoke();
  Tweens(world()).Rotate(transform(), cs::Vec3(0, kBackYaw, 0), timeMove * 0.5f);
}

void HostageController::BoomExplosion(cs::SceneObject* boom, LevelController* levelController) {
  cs::log::Error("BoomExplosion Hostage");
  Die();
  BackToMe();
  // The body is frozen, so the push only matters to a body set free later.
  PushByBlast(rb.get(), boom, transform().position());
  if (levelController) levelController->FailLevel(EFailReason::HOSTAGE_HIT);
}

void HostageController::Die() {
  PlayAnimDie.Invoke();
  if (cs::Rigidbody* body = rb.get()) body->SetConstraints(cs::Freeze::kAll);
}

void HostageController::BackToMe() {
  Tweens(world())
      .DelayedCall(kPushDelay,
                   [this] {
                     Tweens(world()).Move(
                         transform(), transform().position() - transform().forward(), kPushSeconds);
                   })
      .SetIgnoreTimeScale()
      .SetTarget(*this);
}

}  // namespace curveshot
