/*
 * Registers the component types of the opponents' group with the registry handed in by the caller,
 * in a single call.
 */
#include "engine/core/component_registry.h"
#include "game/game_components.h"
#include "game/opponents/enemy_animition.h"
#include "game/opponents/enemy_collider.h"
#include "game/opponents/enemy_controller.h"
#include "game/opponents/explosion.h"
#include "game/opponents/hostage_animation.h"
#include "game/opponents/hostage_controller.h"
#include "game/opponents/object_deco_controller.h"
#include "game/opponents/obstacles_controller.h"
#include "game/opponents/sensor_obstacles_ball.h"

namespace curveshot {

void RegisterOpponentsComponents(cs::ComponentRegistry& registry) {
  // Register takes the type as a template argument, so a component added to this group needs both
  // its include above and a line here.
  registry.Register<EnemyController>();
  registry.Register<EnemyCollider>();
  registry.Register<EnemyAnimition>();
  registry.Register<Explosion>();
  registry.Register<HostageController>();
  registry.Register<HostageAnimation>();
  registry.Register<ObstaclesController>();
  registry.Register<SensorObstaclesBall>();
  registry.Register<ObjectDecoController>();
}

}  // namespace curveshot
