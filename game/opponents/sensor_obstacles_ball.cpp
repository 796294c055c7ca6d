/*
 * Relays trigger contacts to the obstacle found on creation, which does the filtering and stops
 * the disc.
 */
#include "game/opponents/sensor_obstacles_ball.h"

#include "engine/core/scene_object.h"
#include "game/opponents/obstacles_controller.h"

namespace curveshot {

void SensorObstaclesBall::DescribeState(cs::FieldVisitor& v) {
  Field(v, "obstaclesController", obstaclesController);
}

void SensorObstaclesBall::OnCreated() {
  obstaclesController = object().GetComponentInParent<ObstaclesController>();
}

void SensorObstaclesBall::OnTriggerEnter(const cs::Contact& contact) {
  // Without an obstacle the contact is dropped. The forwarded object may be null; TriggerEnter
  // tests for that.
  if (ObstaclesController* ball = obstaclesController.get())
    ball->TriggerEnter(contact.otherObject.get());
}

}  // namespace curveshot
