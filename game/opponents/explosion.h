#pragma once
// Explosion: a knock-back. KnockBack() pushes every physics body with a collider inside a
// sphere of `radius` around the object with an explosion force of `expForce`.
//
// - Nothing in the game's code calls it: an authored event does, by name ("KnockBack").
// - A body with several colliders inside the sphere is pushed once per collider.

#include <vector>

#include "engine/core/component.h"

namespace cs {
class Collider;
}

namespace curveshot {

class Explosion : public cs::Component {
 public:
  CS_COMPONENT(Explosion)

  float radius = 0;    ///< [Units: m] of the sphere and of the force's fall-off; authored
  float expForce = 0;  ///< strength of the explosion force; authored

  void DescribeFields(cs::FieldVisitor& v) override;

  void KnockBack();
  bool OnMessage(std::string_view method) override;

 private:
  std::vector<cs::Collider*> hits_;  // reused between knock-backs
};

}  // namespace curveshot
