#include "engine/core/component_registry.h"
#include "game/ui/ui_all_game.h"
#include "game/game_components.h"
#include "game/ui/bullet_limit_controller.h"
#include "game/ui/button_on_off.h"
#include "game/ui/fader_controller.h"
#include "game/ui/process_bar_controller.h"
#include "game/ui/result_screens.h"
#include "game/ui/ui_gameplay_controller.h"
#include "game/ui/ui_manager.h"

namespace curveshot {

void RegisterUiComponents(cs::ComponentRegistry& registry) {
  registry.Register<UIManager>();
  registry.Register<UIAllGame>();
  registry.Register<UIGameplayController>();
  registry.Register<ProcessBarController>();
  registry.Register<TitleLevelController>();
  registry.Register<TextTutorialController>();
  registry.Register<BulletLimitController>();
  registry.Register<ButtonOnOff>();
  registry.Register<FaderController>();
  registry.Register<UIWinController>();
  registry.Register<UILoseController>();
}

}  // namespace curveshot
