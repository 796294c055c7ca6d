#pragma once
// ObstaclesController: an obstacle of a stage that reacts to the thrown disc. One component for
// three kinds:
// - DRUM_BLAST: the first disc touching it sets it off. The disc dies (power or not), the drum is
//   destroyed at the end of the frame, and every active hostage closer than `radius` dies and
//   fails the level; only when no hostage was reached does the blast kill every living, active
//   enemy closer than `radius`. Exactly `radius` away is outside.
// - BALL: swings `root` between world angles (0, 0, +45°) and (0, 0, −45°), one second each way,
//   linear, from its first frame on. Its own trigger does nothing; the child sensor
//   (SensorObstaclesBall) stops an ordinary disc.
// - WALL: stops an ordinary disc with a hit effect; a power disc passes.
//
// - Only objects tagged "Bullet" count; everything else is ignored without a word.
// - blockController is set by the stage's Init for each active child of its obstacle parent. A
//   drum without a stage still explodes and kills the disc, but harms no one.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "game/flow/enums/enums.h"

namespace curveshot {

class BlockController;

class ObstaclesController : public cs::Component {
 public:
  CS_COMPONENT(ObstaclesController)

  /// [Units: deg] a ball's swing either side of the vertical, about world z.
  static constexpr float kSwingAngle = 45.0f;
  /// [Units: s] one way of a ball's swing (a full back-and-forth takes twice this).
  static constexpr float kSwingSeconds = 1.0f;
  /// [Units: s] lifetime of the hit and explosion effects.
  static constexpr float kFxSeconds = 1.0f;

  // Authored.
  EObstacle eType = EObstacle::DRUM_BLAST;
  cs::Ref<BlockController> blockController;  ///< the owning stage; set by the stage's Init
  float radius = 0;                          ///< [Units: m] a drum's blast radius
  bool isExplosion = false;                  ///< kept with the data; nothing reads it
  cs::Ref<cs::SceneObject> root;             ///< the pivot a ball's swing turns
  EDir dir = EDir::LEFT;  ///< RIGHT while a ball swings from +45° to −45°, LEFT on the way back

  void DescribeFields(cs::FieldVisitor& v) override;
  void DescribeState(cs::FieldVisitor& v) override;

  // Properties.
  EObstacle EType() const { return eType; }
  BlockController* GetBlockController() const;
  void SetBlockController(BlockController* block);

  /// The ball's sensor was touched by `other`: an ordinary disc dies with a hit effect.
  void TriggerEnter(cs::SceneObject* other);
  /// Kept from the original design; does nothing and nothing calls it.
  void TriggerCollision(const cs::Contact& obj);

 protected:
  void OnFirstFrame() override;
  void OnTriggerEnter(const cs::Contact& contact) override;

 private:
  void StopOrdinaryDisc(cs::SceneObject& other);
  void Explode(cs::SceneObject& other);
  /// Kills the hostages in range; true if any was reached.
  bool BlastHostages(BlockController& block);
  void BlastEnemies(BlockController& block);
  void SwingTo(float angle);
  /// The hit effect at `trs` (the obstacle itself when null).
  void ShowHit(const cs::SceneObject* trs = nullptr);
  void ShowExplosion();
};

}  // namespace curveshot
