/*
 * Loads and saves the reduced-motion setting through the world, and passes each new value to the
 * live ImpactFeedback, if any.
 */
#include "game/ui/reduced_motion_switch.h"

#include "engine/core/world.h"
#include "game/fx/impact_feedback.h"

namespace curveshot {

bool ReducedMotionSwitch::ReadSetting(bool /*current*/) const {
  return LoadReducedMotion(world());
}

void ReducedMotionSwitch::WriteSetting(bool on) {
  SaveReducedMotion(world(), on);
  if (ImpactFeedback* feedback = ImpactFeedback::Instance()) feedback->SetReducedMotion(on);
}

}  // namespace curveshot
