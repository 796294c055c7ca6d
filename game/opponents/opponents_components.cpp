#include "engine/core/component_registry.h"
#include "game/game_components.h"
#include "game/opponents/enemy_animition.h"
#include "game/opponents/enemy_collider.h"
#include "game/opponents/enemy_controller.h"
#include "game/opponents/explosion.h"
#include "game/opponents/hostage_controller.h"
#include "game/opponents/obstacles_controller.h"

namespace curveshot {

void RegisterOpponentsComponents(cs::ComponentRegistry& registry) {
  registry.Register<EnemyController>();
  registry.Register<EnemyCollider>();
  registry.Register<EnemyAnimition>();
  registry.Register<Explosion>();
  registry.Register<HostageController>();
  registry.Register<ObstaclesController>();
}

}  // namespace curveshot
