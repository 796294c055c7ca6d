#pragma once
// UIGameplayController: the gameplay HUD. Show(mode) lays it out for the main menu, a normal
// battle or a boss battle; it holds the progress bar, the shot counter, the tutorial hint, the
// level title, the fader and the sound and vibration buttons.
//
// CurrentUI stays MAIN_MENU for the life of the HUD (Show(mode) does not store the mode), so every
// level is started by a release while the main-menu view is current. LastShownMode() is the mode
// of the latest Show(mode), for the trace (a value that is no mode lays nothing out and leaves
// it as it was).
//
// On creation the HUD wires the sound and vibration buttons and reads the stored "haptic" and
// "sound" switches once (only a stored 1 is on; a missing key is on). Clicks flip the switches
// in memory; the game manager writes them back at quit.

#include "engine/core/component.h"
#include "game/flow/enums/enums.h"
#include "game/ui/bullet_limit_controller.h"
#include "game/ui/fader_controller.h"
#include "game/ui/process_bar_controller.h"

namespace cs {
class Button;
class SceneObject;
}  // namespace cs

namespace curveshot {

class ProcessBarController;
class BulletLimitController;
class TextTutorialController;
class TitleLevelController;
class FaderController;

class UIGameplayController : public cs::Component {
 public:
  CS_COMPONENT(UIGameplayController)

  cs::Ref<ProcessBarController> m_ProcessBar;
  cs::Ref<BulletLimitController> m_BulletLimit;
  cs::Ref<cs::SceneObject> tf_Buttons;
  cs::Ref<TextTutorialController> m_TextTutorial;
  cs::Ref<TitleLevelController> m_TitleLevel;
  cs::Ref<FaderController> m_FaderController;
  cs::Ref<cs::Button> btnSound;
  cs::Ref<cs::Button> btnHaptic;
  EUIGameplayType m_CurrentUI = EUIGameplayType::MAIN_MENU;

  void DescribeFields(cs::FieldVisitor& v) override;
  void DescribeState(cs::FieldVisitor& v) override;

  ProcessBarController* ProcessBar() const { return m_ProcessBar.get(); }
  BulletLimitController* BulletLimit() const { return m_BulletLimit.get(); }
  TextTutorialController* TextTutorial() const { return m_TextTutorial.get(); }
  TitleLevelController* TitleLevel() const { return m_TitleLevel.get(); }
  FaderController* Fader() const { return m_FaderController.get(); }
  EUIGameplayType CurrentUI() const { return m_CurrentUI; }
  void SetCurrentUI(EUIGameplayType mode) { m_CurrentUI = mode; }
  EUIGameplayType LastShownMode() const { return lastShown_; }

  void Show();
  void Hide();
  void Show(EUIGameplayType eUIGameplay);

 protected:
  void OnCreated() override;

 private:
  void ShowMainMenu();
  void ShowNormalBattle();
  void ShowBossBattle();
  void ShowTfButton();
  void HideTfButton();
  void HandleOnOffSound();
  void HandleOnOffHaptic();

  EUIGameplayType lastShown_ = EUIGameplayType::MAIN_MENU;
};

}  // namespace curveshot
