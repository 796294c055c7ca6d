#pragma once
// BulletController: the thrown disc. Flies the path the aim curve hands it (a Catmull-Rom path
// tween of f_SpeedMove seconds of game time, tagged with the disc), spins its first child by
// f_SpeedRotate degrees per frame, and ends at its path's end, on Die(), or on a hostage.
//
// The shots of a stage are out only once no disc is left in the air: when a flight ends (at the
// path's end or by Die) the level checks whether the used-up shots leave the stage unwon
// (LevelController::CheckShotsOut). A disc still flying may yet take the last enemy, so a hit
// that leaves an enemy alive decides nothing on its own. Touching a hostage kills it and fails
// the level at once.

#include <span>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace cs {
class TrailRenderer;
}

namespace curveshot {

class BezierCurve;
class LevelController;
class PlayerController;

class BulletController : public cs::Component {
 public:
  CS_COMPONENT(BulletController)

  // Authored.
  float f_SpeedRotate = 10;  ///< [Units: deg/frame] spin of the model; not scaled by time
  float f_SpeedMove = 1;     ///< [Units: s] duration of the whole flight, game time

  // Set at run time.
  cs::Ref<BezierCurve> bezierCurve;
  cs::Ref<PlayerController> playerController;
  cs::Ref<cs::TrailRenderer> trailRenderer;
  bool isPower = true;  ///< every disc flies on through enemies, walls and balls
  bool isKilled = false;
  bool isFlying = false;  ///< between StartMove and the end of the flight (path end, Die, hostage)

  void DescribeFields(cs::FieldVisitor& v) override;
  void DescribeState(cs::FieldVisitor& v) override;

  BezierCurve* MBezierCurve() const;
  void SetMBezierCurve(BezierCurve* curve);
  PlayerController* GetPlayerController() const;
  void SetPlayerController(PlayerController* player);
  bool IsPower() const { return isPower; }
  void SetIsPower(bool value) { isPower = value; }
  bool IsKilled() const { return isKilled; }
  void SetIsKilled(bool value) { isKilled = value; }
  /// In the air: its flight started and has not ended (a disc hidden with its stage has ended).
  bool IsFlying() const { return isFlying; }

  void StartMove(std::span<const cs::Vec3> waypoints);
  /// Clears the thrower's IsMoving and destroys the disc at the end of the frame.
  void Die();
  void ShowPower();
  void HidePower();
  /// The blood effect at the disc.
  void ShowFxHit();

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnTriggerEnter(const cs::Contact& contact) override;
  void OnDisabled() override;

 private:
  LevelController* Level() const;
  void OnPathEnd();
  /// The flight is over (however it ended): the level may now count the shots out.
  void EndFlight();
};

/// On the player's animated model: the throwing clip's "Shoot" event asks the aim curve to throw.
class PlayerShoot : public cs::Component {
 public:
  CS_COMPONENT(PlayerShoot)

  cs::Ref<BezierCurve> controller;
  cs::Ref<PlayerController> player;

  /// Throws when the player may shoot: IVShoot, then the throw sound.
  void Shoot();
  bool OnMessage(std::string_view method) override;

 protected:
  void OnCreated() override;
};

}  // namespace curveshot
