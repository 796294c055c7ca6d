#include "game/ui/result_screens.h"

#include <string>

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_controller.h"
#include "game/shooting/player_controller.h"
#include "game/ui/bullet_limit_controller.h"
#include "game/ui/fader_controller.h"
#include "game/ui/level_number.h"
#include "game/ui/panel_base.h"
#include "game/ui/process_bar_controller.h"
#include "game/ui/ui_gameplay_controller.h"
#include "game/ui/ui_manager.h"

namespace curveshot {

namespace {

// The label is computed when the screen opens, so it names the level just played: the index
// moves on only later, inside the level change behind the fader.
void ShowLevelLabel(const cs::Ref<cs::Text>& label) {
  if (cs::Text* text = label.get()) text->SetText(LevelTitle(CurrentLevelNumber()));
}

}  // namespace

// ---- UIWinController ------------------------------------------------------------------------

void UIWinController::DescribeFields(cs::FieldVisitor& v) {
  cs::Field(v, "uGUI_Level", uGUI_Level);
  cs::Field(v, "btnNext", btnNext);
  cs::Field(v, "m_elementAnims", m_elementAnims);
}

void UIWinController::OnCreated() {
  // The handler holds a handle, not `this`: a button that outlives the screen clicks nothing.
  if (cs::Button* button = btnNext.get())
    button->onClick.AddListener([self = cs::Ref<UIWinController>(this)] {
      if (self) self->OnNext();
    });
}

void UIWinController::Show() {
  UpdateStageLevel();
  object().SetActive(true);
  PlayElementAnims(*this, m_elementAnims, true, {});
}

void UIWinController::Hide() {
  object().SetActive(false);
}

void UIWinController::UpdateStageLevel() {
  ShowLevelLabel(uGUI_Level);
}

void UIWinController::OnNext() {
  if (GameManager* manager = GameManager::Instance()) manager->LoadNextLevelIndex();
  if (UIGameplayController* hud = UIManager::Gameplay())
    if (ProcessBarController* bar = hud->ProcessBar()) bar->UpdateValue(0);
  Hide();
}

// ---- UILoseController -----------------------------------------------------------------------

void UILoseController::DescribeFields(cs::FieldVisitor& v) {
  cs::Field(v, "uGUI_Level", uGUI_Level);
  cs::Field(v, "uGUI_NumberEnemyDied", uGUI_NumberEnemyDied);
  cs::Field(v, "btnRetry", btnRetry);
  cs::Field(v, "m_elementAnims", m_elementAnims);
}

void UILoseController::OnCreated() {
  if (cs::Button* button = btnRetry.get())
    button->onClick.AddListener([self = cs::Ref<UILoseController>(this)] {
      if (self) self->OnRetry();
    });
}

void UILoseController::Show() {
  ShowLevelLabel(uGUI_Level);
  object().SetActive(true);
  PlayElementAnims(*this, m_elementAnims, true, {});
}

void UILoseController::Hide() {
  object().SetActive(false);
}

void UILoseController::UpdateFailReason(EFailReason why) {
  failReason = why;
}

void UILoseController::UpdateNumberEnemyDie(int value) {
  if (cs::Text* text = uGUI_NumberEnemyDied.get()) text->SetText(std::to_string(value));
}

void UILoseController::OnRetry() {
  if (GameManager* manager = GameManager::Instance()) manager->LoadReplayLevel();
  Hide();
}

}  // namespace curveshot
