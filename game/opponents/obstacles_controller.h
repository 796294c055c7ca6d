#pragma once
// ObstaclesController: a drum, a swinging ball or a wall of a stage.

#include "engine/core/component.h"
#include "game/flow/enums/enums.h"

namespace curveshot {

class BlockController;

class ObstaclesController : public cs::Component {
 public:
  CS_COMPONENT(ObstaclesController)

  EObstacle eObstacle = EObstacle::DRUM_BLAST;
  float radius = 0;                          ///< [Units: m] a drum's blast radius
  cs::Ref<BlockController> blockController;  ///< set by the stage's Init

  void DescribeFields(cs::FieldVisitor& v) override;
  void DescribeState(cs::FieldVisitor& v) override;
};

}  // namespace curveshot
