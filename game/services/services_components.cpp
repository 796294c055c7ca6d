#include "engine/core/component_registry.h"
#include "game/game_components.h"

namespace curveshot {

void RegisterServicesComponents(cs::ComponentRegistry& registry) {
  (void)registry;
}

}  // namespace curveshot
