/*
 * Switches the gameplay HUD between its layouts by turning widgets on and off, and ties two
 * buttons to live settings kept elsewhere: the haptics service and the static
 * SoundManager::AllowSound. Creation loads both settings before painting the buttons, and a click
 * flips the live value, then repaints from it, so the buttons hold no setting of their own.
 * Show(mode) arranges the widgets, records the mode and activates the HUD object last. Widget
 * references are checked before use, so a HUD lacking some of them still lays out the rest.
 */
#include "game/ui/ui_gameplay_controller.h"

#include "engine/core/scene_object.h"
#include "engine/platform/haptics.h"
#include "engine/store/store_system.h"
#include "engine/ui/button.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_controller.h"
#include "game/fx/sound_manager.h"
#include "game/services/saved_keys.h"
#include "game/shooting/player_controller.h"
#include "game/ui/bullet_limit_controller.h"
#include "game/ui/button_on_off.h"
#include "game/ui/fader_controller.h"
#include "game/ui/level_number.h"
#include "game/ui/process_bar_controller.h"

namespace curveshot {

namespace {

// Only a stored 1 means on: 0, a stray 2 or any other value reads as off; a missing key is on.
bool StoredSwitch(cs::World& world, std::string_view key) {
  const cs::KeyValueStore* store = cs::StoreSystem::Of(world);
  // With no store at all the default 1 applies as well, so the switch starts on.
  return (store ? store->GetInt(key, 1) : 1) == 1;
}

// The ButtonOnOff must sit on the button's own object; if either is missing, nothing is drawn and
// the setting itself is unaffected.
void ShowSwitch(const cs::Ref<cs::Button>& button, bool on) {
  if (cs::Button* b = button.get())
    if (ButtonOnOff* look = b->object().GetComponent<ButtonOnOff>()) look->UpdateStage(on);
}

// Gives 0 when there is no manager or no current level, which makes the boss layout add no icons.
int32_t CurrentLimitShoot() {
  const GameManager* manager = GameManager::Instance();
  const LevelController* level = manager ? manager->CurrentLevel() : nullptr;
  return level ? level->LimitShoot() : 0;
}

}  // namespace

void UIGameplayController::DescribeFields(cs::FieldVisitor& v) {
  cs::Field(v, "m_ProcessBar", m_ProcessBar);
  cs::Field(v, "m_BulletLimit", m_BulletLimit);
  cs::Field(v, "tf_Buttons", tf_Buttons);
  cs::Field(v, "m_TextTutorial", m_TextTutorial);
  cs::Field(v, "m_TitleLevel", m_TitleLevel);
  cs::Field(v, "m_FaderController", m_FaderController);
  cs::Field(v, "btnSound", btnSound);
  cs::Field(v, "btnHaptic", btnHaptic);
}

// Both modes are reported because they can differ: after Show(BOSS_BATTLE), lastShown_ has changed
// but m_CurrentUI has not.
void UIGameplayController::DescribeState(cs::FieldVisitor& v) {
  cs::Field(v, "m_CurrentUI", m_CurrentUI);
  cs::Field(v, "lastShown", lastShown_);
}

void UIGameplayController::OnCreated() {
  // The handlers hold a handle, not `this`: a button that outlives the HUD clicks nothing.
  const cs::Ref<UIGameplayController> self(this);
  if (cs::Button* b = btnHaptic.get())
    b->onClick.AddListener([self] {
      if (self) self->HandleOnOffHaptic();
    });
  if (cs::Button* b = btnSound.get())
    b->onClick.AddListener([self] {
      if (self) self->HandleOnOffSound();
    });

  // Read once: from here on the two switches live in memory until the game writes them at quit.
  const bool haptic = StoredSwitch(world(), saved_keys::kHaptic);
  // Without a haptics service the stored value still decides how the button looks below.
  if (cs::Haptics* haptics = cs::Haptics::Of(world())) haptics->SetEnabled(haptic);
  SoundManager::AllowSound = StoredSwitch(world(), saved_keys::kSound);

  ShowSwitch(btnHaptic, haptic);
  ShowSwitch(btnSound, SoundManager::AllowSound);
}

// Reactivates the HUD with the layout it already had; widgets and lastShown_ are left alone.
void UIGameplayController::Show() {
  object().SetActive(true);
}

void UIGameplayController::Hide() {
  object().SetActive(false);
}

void UIGameplayController::Show(EUIGameplayType eUIGameplay) {
  switch (eUIGameplay) {
    case EUIGameplayType::MAIN_MENU:
      ShowMainMenu();
      break;
    case EUIGameplayType::NORMAL_BATTLE:
      ShowNormalBattle();
      break;
    case EUIGameplayType::BOSS_BATTLE:
      ShowBossBattle();
      break;
    default:
      // Not a mode: nothing is laid out, and the trace keeps naming the layout on screen.
      object().SetActive(true);
      return;
  }
  // Reached only by the three real modes, since the default case returns early.
  lastShown_ = eUIGameplay;
  object().SetActive(true);
}

void UIGameplayController::ShowMainMenu() {
  if (ProcessBarController* bar = m_ProcessBar.get()) bar->HideProcessBar();
  if (BulletLimitController* shots = m_BulletLimit.get()) shots->Hide();
  if (TextTutorialController* hint = m_TextTutorial.get()) hint->Show();
  ShowTfButton();
  if (TitleLevelController* title = m_TitleLevel.get()) {
    title->Show();
    title->UpdateLevel(CurrentLevelNumber());
  }
}

void UIGameplayController::ShowNormalBattle() {
  if (TextTutorialController* hint = m_TextTutorial.get()) hint->Hide();
  HideTfButton();
  if (BulletLimitController* shots = m_BulletLimit.get()) shots->Hide();
  if (TitleLevelController* title = m_TitleLevel.get()) title->Hide();
  if (ProcessBarController* bar = m_ProcessBar.get()) bar->ShowProcessBar();
}

void UIGameplayController::ShowBossBattle() {
  if (TextTutorialController* hint = m_TextTutorial.get()) hint->Hide();
  HideTfButton();
  BulletLimitController* shots = m_BulletLimit.get();
  // Hide first: the icons of an earlier stage go, so a second boss layout does not add to them.
  if (shots) shots->Hide();
  if (ProcessBarController* bar = m_ProcessBar.get()) bar->ShowProcessBar();
  // The progress bar is already up by now, so a missing shot counter costs only the icons.
  if (!shots) return;
  shots->Show();
  const int32_t limit = CurrentLimitShoot();
  // One icon per allowed shot: a limit of 3 calls AddBullet three times, while zero or a negative
  // limit adds none.
  for (int32_t i = 0; i < limit; ++i)
    shots->AddBullet();
}

void UIGameplayController::ShowTfButton() {
  if (cs::SceneObject* buttons = tf_Buttons.get()) buttons->SetActive(true);
}

void UIGameplayController::HideTfButton() {
  if (cs::SceneObject* buttons = tf_Buttons.get()) buttons->SetActive(false);
}

// With no haptics service there is nothing to flip, so the click leaves the button as it was.
void UIGameplayController::HandleOnOffHaptic() {
  cs::Haptics* haptics = cs::Haptics::Of(world());
  if (!haptics) return;
  haptics->SetEnabled(!haptics->enabled());
  // Reads the state back from the service, so the button shows what is really in force.
  ShowSwitch(btnHaptic, haptics->enabled());
}

void UIGameplayController::HandleOnOffSound() {
  SoundManager::AllowSound = !SoundManager::AllowSound;
  ShowSwitch(btnSound, SoundManager::AllowSound);
}

}  // namespace curveshot
