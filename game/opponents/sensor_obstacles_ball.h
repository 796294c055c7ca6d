#pragma once
// SensorObstaclesBall: the volume around a swinging ball that stops an ordinary disc. It sits on
// a child of the ball's pivot, so it swings with the ball, and hands every trigger contact to
// the ball's ObstaclesController (the first one on this object or its ancestors, found on
// creation). A power disc passes; collisions are ignored.

#include "engine/core/component.h"

namespace curveshot {

class ObstaclesController;

class SensorObstaclesBall : public cs::Component {
 public:
  CS_COMPONENT(SensorObstaclesBall)

  cs::Ref<ObstaclesController> obstaclesController;  ///< found on creation

  void DescribeState(cs::FieldVisitor& v) override;

 protected:
  void OnCreated() override;
  void OnTriggerEnter(const cs::Contact& contact) override;
};

}  // namespace curveshot
