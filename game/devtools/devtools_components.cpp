#include "engine/core/component_registry.h"
#include "game/devtools/auto_destroy.h"
#include "game/game_components.h"

namespace curveshot {

void RegisterDevtoolsComponents(cs::ComponentRegistry& registry) {
  registry.Register<AutoDestroy>();
}

}  // namespace curveshot
