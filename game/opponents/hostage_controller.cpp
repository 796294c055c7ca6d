#include "game/opponents/hostage_controller.h"

#include "engine/core/scene_object.h"

namespace curveshot {

void HostageController::DescribeFields(cs::FieldVisitor& v) {
  cs::Field(v, "timeMove", timeMove);
  cs::Field(v, "trsText", trsText);
}

void HostageController::DescribeState(cs::FieldVisitor& v) {
  cs::Field(v, "isMoveOut", isMoveOut);
}

void HostageController::MoveToTarget() {
  isMoveOut = true;
}

}  // namespace curveshot
