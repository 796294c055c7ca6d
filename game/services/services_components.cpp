#include "engine/core/component_registry.h"
#include "game/game_components.h"
#include "game/services/manager_data.h"

namespace curveshot {

void RegisterServicesComponents(cs::ComponentRegistry& registry) {
  registry.Register<ManagerData>();
}

}  // namespace curveshot
