/*
 * Hands the UI component types to the registry it is given, one Register call per type. The types
 * are template arguments fixed at compile time, so a new one needs both its header among the
 * includes and a line in the function.
 */
#include "engine/core/component_registry.h"
#include "game/game_components.h"
#include "game/ui/bullet_limit_controller.h"
#include "game/ui/button_effects.h"
#include "game/ui/button_on_off.h"
#include "game/ui/fader_controller.h"
#include "game/ui/hud_dimmer.h"
#include "game/ui/manager_ui.h"
#include "game/ui/money_label.h"
#include "game/ui/panel_base.h"
#include "game/ui/panel_button.h"
#include "game/ui/process_bar_controller.h"
#include "game/ui/process_bar_marks.h"
#include "game/ui/reduced_motion_switch.h"
#include "game/ui/result_screens.h"
#include "game/ui/start_cue.h"
#include "game/ui/toggles.h"
#include "game/ui/ui_all_game.h"
#include "game/ui/ui_element_anim.h"
#include "game/ui/ui_gameplay_controller.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_widgets.h"

namespace curveshot {

void RegisterUiComponents(cs::ComponentRegistry& registry) {
  registry.Register<UIManager>();
  registry.Register<ReducedMotionSwitch>();
  registry.Register<UIAllGame>();
  // UIMove, UIScale and UIFade are the concrete show/hide elements. Their bases UIElementAnim and
  // UIVectorAnim leave pure virtual methods open, so no object of those types can exist and they
  // have no line here.
  registry.Register<UIMove>();
  registry.Register<UIScale>();
  registry.Register<UIFade>();
  registry.Register<EffectScaleButton>();
  registry.Register<EffectShakeButton>();
  registry.Register<EffectLightningButton>();
  registry.Register<ManagerUI>();
  registry.Register<PanelBase>();
  registry.Register<PanelAnim>();
  registry.Register<MyToogle>();
  // Listed under its own type, because its base SlidingSwitch is abstract: ReadSetting and
  // WriteSetting are defined only by the derived switches.
  registry.Register<CustomToogle>();
  registry.Register<AlignIconByText>();
  registry.Register<UIHepler>();
  registry.Register<MoneyLabel>();
  registry.Register<UIGameplayController>();
  registry.Register<ProcessBarController>();
  registry.Register<ProcessBarMarks>();
  registry.Register<TitleLevelController>();
  registry.Register<TextTutorialController>();
  registry.Register<BulletLimitController>();
  registry.Register<ButtonOnOff>();
  registry.Register<FaderController>();
  registry.Register<HudDimmer>();
  registry.Register<UIWinController>();
  registry.Register<UILoseController>();
  registry.Register<StartCue>();
  registry.Register<PanelButton>();
}

}  // namespace curveshot
