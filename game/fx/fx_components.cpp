#include "engine/core/component_registry.h"
#include "game/fx/m_cache.h"
#include "game/fx/sound_manager.h"
#include "game/game_components.h"

namespace curveshot {

void RegisterFxComponents(cs::ComponentRegistry& registry) {
  registry.Register<MCache>();
  registry.Register<SoundManager>();
}

}  // namespace curveshot
