/*
 * Adds the flow component types to the registry the caller passes in, one Register call per type;
 * a new flow component belongs in this list.
 */
#include "engine/core/component_registry.h"
#include "game/flow/block_controller.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_controller.h"
#include "game/flow/game_master.h"
#include "game/game_components.h"

namespace curveshot {

void RegisterFlowComponents(cs::ComponentRegistry& registry) {
  registry.Register<GameManager>();
  registry.Register<LevelController>();
  registry.Register<BlockController>();
  registry.Register<GameMaster>();
  registry.Register<GamePlayControl>();
}

}  // namespace curveshot
