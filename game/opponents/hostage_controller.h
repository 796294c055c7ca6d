#pragma once
// HostageController: a hostage of a stage, standing among the enemies with its hands tied. When
// its stage is cleared it hides its label and runs 3 m aside; a drum blast kills it, pushes it
// back and fails the level. A disc that touches it is handled by the disc, which raises
// PlayAnimDie and fails the level itself.
//
// - Creation: rb := the Rigidbody on this object.
// - Animation goes out through the hooks (PlayAnim…, PlayJump); HostageAnimation turns them into
//   animator parameters. The game raises only PlayAnimIdle, PlayAnimRun and PlayAnimDie.
// - A hostage has no alive flag: a dead one caught by another blast dies (and fails) again.
// - Timing: the run-out and the push-back slide run on game time; the 0.2 s wait before the
//   slide counts real time. None of these tweens carries an id, so nothing cancels them.

#include "engine/core/component.h"
#include "engine/core/multicast.h"
#include "engine/core/scene_object.h"

namespace cs {
class Rigidbody;
}

namespace curveshot {

class LevelController;

class HostageController : public cs::Component {
 public:
  CS_COMPONENT(HostageController)

  /// [Units: m] world x the hostage runs to, on its own side of the stage's centre line.
  static constexpr float kRunOutX = 3.0f;
  /// [Units: s] real time between a blast and the slide back, and the slide's game time.
  static constexpr float kPushDelay = 0.2f;
  static constexpr float kPushSeconds = 0.5f;

  // Authored.
  float timeMove = 1.0f;             ///< [Units: s] [Limit: > 0] duration of the run-out
  cs::Ref<cs::SceneObject> trsText;  ///< the label shown over the hostage until it is freed

  // Run-time state.
  cs::Ref<cs::Rigidbody> rb;  ///< found on creation

  // Animation hooks; HostageAnimation subscribes on creation.
  cs::Multicast PlayAnimIdle;
  cs::Multicast PlayAnimRun;
  cs::Multicast PlayAnimAttackR;
  cs::Multicast PlayAnimDamaged;
  cs::Multicast PlayAnimDie;
  cs::Multicast PlayAnimVitory;
  cs::Multicast PlayJump;

  void DescribeFields(cs::FieldVisitor& v) override;
  void DescribeState(cs::FieldVisitor& v) override;

  /// The stage is cleared: the label goes, the hostage turns to its side (half of timeMove),
  /// runs to world x ±3 (timeMove, linear), then idles facing back at the player (yaw 180).
  /// x > 0 runs right (+3, yaw 90); x <= 0 runs left (-3, yaw -90).
  void MoveToTarget();
  /// Death by a drum blast centred on `boom`: logs "BoomExplosion Hostage", dies, slides one
  /// metre back, is pushed away from the blast and fails `levelController` (may be null).
  void BoomExplosion(cs::SceneObject* boom, LevelController* levelController);
  /// Raises PlayAnimDie and freezes every axis of the body.
  void Die();

 protected:
  void OnCreated() override;

 private:
  /// 0.2 s of real time after a blast: slides one metre straight back over 0.5 s.
  void BackToMe();
  void FaceThePlayer();
};

}  // namespace curveshot
