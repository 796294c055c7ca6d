/*
 * Registers the shooting components with the engine's registry in one call, helpers such as the
 * path dot and the animation relay included; a new component type of this folder needs its own
 * line here.
 */
#include "engine/core/component_registry.h"
#include "game/game_components.h"
#include "game/shooting/bezier_curve.h"
#include "game/shooting/bullet_controller.h"
#include "game/shooting/camera_controller.h"
#include "game/shooting/player_controller.h"

namespace curveshot {

void RegisterShootingComponents(cs::ComponentRegistry& registry) {
  registry.Register<BezierCurve>();
  registry.Register<AutoMovePath>();
  registry.Register<BulletController>();
  registry.Register<PlayerShoot>();
  registry.Register<PlayerController>();
  registry.Register<PlayerAnimation>();
  registry.Register<CameraController>();
  registry.Register<FollowObject>();
}

}  // namespace curveshot
