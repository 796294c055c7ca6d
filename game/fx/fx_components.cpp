/*
 * Registers component types for effects, sound, pooling and impact feedback with the registry the
 * caller passes in. Each type is named only as a template argument, so its header has to be
 * included here.
 */
#include "engine/core/component_registry.h"
#include "game/fx/effect_manager.h"
#include "game/fx/health_chip.h"
#include "game/fx/impact_feedback.h"
#include "game/fx/level_atmosphere.h"
#include "game/fx/level_music.h"
#include "game/fx/m_cache.h"
#include "game/fx/pool_controller.h"
#include "game/fx/sound_manager.h"
#include "game/game_components.h"

namespace curveshot {

void RegisterFxComponents(cs::ComponentRegistry& registry) {
  registry.Register<MCache>();
  registry.Register<SoundManager>();
  registry.Register<LevelMusic>();
  registry.Register<LevelAtmosphere>();
  registry.Register<PoolController>();
  registry.Register<EffectManager>();
  registry.Register<ImpactFeedback>();
  registry.Register<HealthChip>();
}

}  // namespace curveshot
