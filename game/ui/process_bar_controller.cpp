/*
 * Fills and toggles three small pieces of level UI: a progress bar with its number, a level title
 * and a tutorial hint. Each is shown or hidden by switching its own object active or inactive.
 * Progress and titles are pushed in by callers; the bar's number is fetched here.
 */
#include "game/ui/process_bar_controller.h"

#include <string>

#include "engine/core/scene_object.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/ui/level_number.h"

namespace curveshot {

// ---- ProcessBarController -------------------------------------------------------------------

void ProcessBarController::DescribeFields(cs::FieldVisitor& v) {
  cs::Field(v, "uGUI_NumberEnemyDied", uGUI_NumberEnemyDied);
  cs::Field(v, "imgProcess", imgProcess);
}

// The label does not depend on m_amount: it is read again on each call, so it follows a level
// change only at the next call. m_amount is passed on unclamped.
void ProcessBarController::UpdateValue(float m_amount) {
  if (cs::UiImage* bar = imgProcess.get()) bar->fillAmount = m_amount;
  if (cs::Text* label = uGUI_NumberEnemyDied.get())
    label->SetText(std::to_string(CurrentLevelNumber()));
}

void ProcessBarController::ShowProcessBar() {
  object().SetActive(true);
}

void ProcessBarController::HideProcessBar() {
  // Emptied before hiding, because ShowProcessBar() sets no value and would reveal the old fill.
  UpdateValue(0);
  object().SetActive(false);
}

// ---- TitleLevelController -------------------------------------------------------------------

void TitleLevelController::DescribeFields(cs::FieldVisitor& v) {
  cs::Field(v, "uGUI_CurrentLevel", uGUI_CurrentLevel);
}

void TitleLevelController::UpdateLevel(int m_currentLevel) {
  if (cs::Text* label = uGUI_CurrentLevel.get()) label->SetText(LevelTitle(m_currentLevel));
}

void TitleLevelController::Show() {
  object().SetActive(true);
}

void TitleLevelController::Hide() {
  object().SetActive(false);
}

// ---- TextTutorialController -----------------------------------------------------------------

void TextTutorialController::Show() {
  object().SetActive(true);
}

void TextTutorialController::Hide() {
  object().SetActive(false);
}

}  // namespace curveshot
