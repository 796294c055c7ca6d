#pragma once
// HostageController: a hostage of a stage. It runs out when its stage is cleared and dies when a
// disc or a blast reaches it.

#include "engine/core/component.h"
#include "engine/core/multicast.h"

namespace cs {
class SceneObject;
}

namespace curveshot {

class HostageController : public cs::Component {
 public:
  CS_COMPONENT(HostageController)

  float timeMove = 1.0f;             ///< [Units: s] duration of the run-out
  cs::Ref<cs::SceneObject> trsText;  ///< the label shown with the hostage

  // State.
  bool isMoveOut = false;  ///< sent out of the stage by MoveToTarget

  cs::Multicast PlayAnimIdle;
  cs::Multicast PlayAnimRun;
  cs::Multicast PlayAnimDie;

  void DescribeFields(cs::FieldVisitor& v) override;
  void DescribeState(cs::FieldVisitor& v) override;

  /// Sends the hostage out of the stage.
  void MoveToTarget();
};

}  // namespace curveshot
