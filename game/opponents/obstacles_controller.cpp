#include "game/opponents/obstacles_controller.h"

#include "engine/core/scene_object.h"
#include "engine/nav/navigation_surface.h"
#include "game/flow/block_controller.h"
#include "game/flow/level_controller.h"

namespace curveshot {

void ObstaclesController::DescribeFields(cs::FieldVisitor& v) {
  cs::Field(v, "eObstacle", eObstacle);
  cs::Field(v, "radius", radius);
}

void ObstaclesController::DescribeState(cs::FieldVisitor& v) {
  cs::Field(v, "blockController", blockController);
}

}  // namespace curveshot
