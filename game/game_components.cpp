/*
 * Hands one registry to each subsystem's register function in turn; a new subsystem's components
 * need their call added here.
 */
#include "game/game_components.h"

namespace curveshot {

void RegisterGameComponents(cs::ComponentRegistry& registry) {
  RegisterFlowComponents(registry);
  RegisterShootingComponents(registry);
  RegisterOpponentsComponents(registry);
  RegisterFxComponents(registry);
  RegisterUiComponents(registry);
  RegisterServicesComponents(registry);
  RegisterDevtoolsComponents(registry);
}

}  // namespace curveshot
