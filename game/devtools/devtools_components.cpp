/*
 * Registers the devtools component types with the registry it is given. Each call also registers
 * SBMRandomInt with StateBehaviourRegistry::Shared(), whichever registry was passed, so that one
 * is not tied to the argument. A component type added to this folder needs its own line here to be
 * registered with the others.
 */
#include "engine/anim/state_behaviour.h"
#include "engine/core/component_registry.h"
#include "game/devtools/authoring_aids.h"
#include "game/devtools/auto_destroy.h"
#include "game/devtools/fps_display.h"
#include "game/devtools/sbm_random_int.h"
#include "game/devtools/small_behaviours.h"
#include "game/game_components.h"

namespace curveshot {

void RegisterDevtoolsComponents(cs::ComponentRegistry& registry) {
  registry.Register<AutoDestroy>();
  registry.Register<HideByTime>();
  registry.Register<VisibleEvent>();
  registry.Register<ProcessLook>();
  registry.Register<StaticBatchingInStart>();
  registry.Register<PEDestoryTimed>();
  registry.Register<Common>();
  registry.Register<FPSDisplay>();
  registry.Register<ReplacementShaderEffect>();
  registry.Register<CoppyPastePosRot>();
  registry.Register<ScreenShootHelper>();
  // Behaviours of animator states register with the controllers' own registry.
  cs::StateBehaviourRegistry::Shared().Register<SBMRandomInt>();
}

}  // namespace curveshot
