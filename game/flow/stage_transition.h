#pragma once
// The move from a cleared stage to the next one: the freed hostages run off, the player runs to
// the stage's exit, hops in an arc onto the next stage's standing point, and the next stage's
// enemies start. After the last stage the run ends in the level's win.
//
// Timeline with a run of r seconds: 0 cleared; 0.5 (real time) run starts; 0.5 + r arrival;
// +0.5 (real time) hop starts; +1.2 landing. Every delayed call and tween is tagged with the
// level, so the fail sequence, which kills the level's tweens, stops the whole move at once.

#include <memory>

#include "engine/core/math.h"

namespace curveshot {

class LevelController;

class StageTransition : public std::enable_shared_from_this<StageTransition> {
 public:
  static constexpr float kWaitSeconds = 0.5f;  ///< before the run and before the hop, real time
  static constexpr float kHopSeconds = 1.2f;
  static constexpr float kHopApex = 5.0f;  ///< [Units: m] height of the hop's control point
  static constexpr int kHopWaypoints = 20;
  static constexpr int kHopResolution = 10;

  /// Starts the move from the level's current stage (the stage was just cleared).
  static void Begin(LevelController& level);

 private:
  explicit StageTransition(LevelController& level);
  void RunOut();
  void Arrive();
  void Hop();
  void Land();

  LevelController& level_;  // the level owns every tween of the move: none outlives it
  cs::Vec3 vTarget{0};
};

}  // namespace curveshot
