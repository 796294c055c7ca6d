/*
 * Drives the hostage's animator from its controller's hooks. Creation looks up both components and
 * subscribes the handlers; after that, a raised hook runs its handler, which writes the animator's
 * parameters. Idle and run are held as bools, while the other animations are fired as triggers.
 */
#include "game/opponents/hostage_animation.h"

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "game/opponents/hostage_controller.h"

namespace curveshot {

void HostageAnimation::DescribeState(cs::FieldVisitor& v) {
  Field(v, "animator", animator);
  Field(v, "hostageController", hostageController);
  Field(v, "isDie", isDie);
}

void HostageAnimation::OnCreated() {
  HostageController* hostage = object().GetComponent<HostageController>();
  hostageController = hostage;
  animator = object().GetComponentInChildren<cs::Animator>();
  // The animator is already stored here, so the public handlers work when called directly even
  // without a controller.
  if (!hostage) return;
  hostage->PlayAnimIdle.AddListener([this] { PlayIdle(); });
  hostage->PlayAnimRun.AddListener([this] { PlayRun(); });
  hostage->PlayAnimVitory.AddListener([this] { PlayVictory(); });
  hostage->PlayAnimDie.AddListener([this] { PlayDie(); });
}

void HostageAnimation::PlayIdle() {
  if (cs::Animator* a = animator.get()) {
    a->SetBool("idle", true);
    a->SetBool("run", false);
  }
}

void HostageAnimation::PlayRun() {
  if (cs::Animator* a = animator.get()) {
    a->SetBool("idle", false);
    a->SetBool("run", true);
    a->SetBool("attack", false);  // drops an attack that has not been played yet
  }
}

void HostageAnimation::PlayAttack() {
  if (cs::Animator* a = animator.get()) {
    a->SetTrigger("attack");
    // "idle" is left alone: an attack out of a run leaves both bools false until the next PlayIdle
    // or PlayRun.
    a->SetBool("run", false);
  }
}

void HostageAnimation::PlayDamagedHand() {
  if (cs::Animator* a = animator.get()) a->SetTrigger("damaged_hand");
}

void HostageAnimation::PlayVictory() {
  if (cs::Animator* a = animator.get()) a->SetTrigger("victory");
}

void HostageAnimation::PlayDie() {
  cs::Animator* a = animator.get();
  // Without an animator isDie stays false, so a later call can still start the animation.
  if (!a || isDie) return;
  isDie = true;
  a->SetTrigger("die");
}

}  // namespace curveshot
