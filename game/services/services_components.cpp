/*
 * Adds the service component types to the caller's registry; a new one needs its own Register line
 * here to join them.
 */
#include "engine/core/component_registry.h"
#include "game/game_components.h"
#include "game/services/manager_data.h"
#include "game/services/palvane_manager.h"
#include "game/services/tellwick_manager.h"

namespace curveshot {

void RegisterServicesComponents(cs::ComponentRegistry& registry) {
  registry.Register<ManagerData>();
  registry.Register<TellwickManager>();
  registry.Register<PalvaneManager>();
}

}  // namespace curveshot
