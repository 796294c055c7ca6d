#pragma once
// AutoDestroy: destroys its object after a lifetime of game time.

#include "engine/core/component.h"

namespace curveshot {

class AutoDestroy : public cs::Component {
 public:
  CS_COMPONENT(AutoDestroy)

  /// Destroys the object `seconds` of game time from now.
  void DestroyAffter(float seconds);
};

}  // namespace curveshot
