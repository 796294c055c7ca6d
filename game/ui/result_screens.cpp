/*
 * Drives the win and lose cards that close a level. Showing a card hides the other if it is up,
 * fills in the level title, activates the card and starts its element tweens; its button then asks
 * GameManager for the next level or a replay and hides the card. The win card reads the kills from
 * the live level itself and counts them up with a tween, while the lose card shows the kill number
 * and reason handed to it. Managers, labels and buttons are null-checked, so a card with parts
 * left unset still opens and closes.
 */
#include "game/ui/result_screens.h"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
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

constexpr float kPopScale = 1.3f;     // the kill count's size when it lands, shrinking back to 1
constexpr float kPopSeconds = 0.25f;  // [Units: s, real time]

// The label is computed when the screen opens, so it names the level just played: the index
// moves on only later, inside the level change behind the fader.
void ShowLevelLabel(const cs::Ref<cs::Text>& label) {
  if (cs::Text* text = label.get()) text->SetText(LevelTitle(CurrentLevelNumber()));
}

// The live level's kills; 0 without a level.
int32_t CurrentKills() {
  const GameManager* manager = GameManager::Instance();
  const LevelController* level = manager ? manager->CurrentLevel() : nullptr;
  return level ? level->CountEnemyDie() : 0;
}

// The finale is the last level of the list; after it the game starts over from the first.
bool PlayingFinale() {
  // With 10 levels the finale is index 9. The empty check matters because size - 1 would be -1 for
  // an empty list, which an index of -1 would match.
  const GameManager* manager = GameManager::Instance();
  return manager && !manager->m_Levels.empty() &&
         manager->CurrentIndexLevel() == static_cast<int32_t>(manager->m_Levels.size()) - 1;
}

}  // namespace

// The returned view points at a string literal, so callers may keep it. NONE, and a value with no
// case of its own, end at the neutral line.
std::string_view FailReasonLine(EFailReason why) {
  switch (why) {
    case EFailReason::ENEMY_REACHED:
      return "AN ENEMY REACHED YOU";
    case EFailReason::HOSTAGE_HIT:
      return "A HOSTAGE WAS HIT";
    case EFailReason::OUT_OF_SHOTS:
      return "OUT OF SHOTS";
    case EFailReason::NONE:
      break;
  }
  return "LEVEL NOT CLEARED";
}

// ---- UIWinController ------------------------------------------------------------------------

void UIWinController::DescribeFields(cs::FieldVisitor& v) {
  cs::Field(v, "uGUI_Level", uGUI_Level);
  cs::Field(v, "btnNext", btnNext);
  cs::Field(v, "m_elementAnims", m_elementAnims);
  cs::Field(v, "uGUI_NumberEnemyDied", uGUI_NumberEnemyDied);
  cs::Field(v, "uGUI_Finale", uGUI_Finale);
  cs::Field(v, "m_countUpDelay", m_countUpDelay, {0, 10});
  cs::Field(v, "m_countUpTime", m_countUpTime, {0, 10});
}

// The two values differ while the count-up runs. Before the first Show, shownKills is -1, meaning
// nothing has been written yet.
void UIWinController::DescribeState(cs::FieldVisitor& v) {
  cs::Field(v, "kills", kills_);
  cs::Field(v, "shownKills", shown_);
}

void UIWinController::OnCreated() {
  // The handler holds a handle, not `this`: a button that outlives the screen clicks nothing.
  if (cs::Button* button = btnNext.get())
    button->onClick.AddListener([self = cs::Ref<UIWinController>(this)] {
      if (self) self->OnNext();
    });
}

void UIWinController::Show() {
  if (UIManager* root = UIManager::Instance())
    if (UILoseController* lose = root->UILose(); lose && lose->object().activeSelf()) lose->Hide();
  UpdateStageLevel();
  // Set both ways on each Show, so the finale object disappears again once the list has restarted
  // from its first level.
  if (cs::SceneObject* finale = uGUI_Finale.get()) finale->SetActive(PlayingFinale());
  object().SetActive(true);
  PlayElementAnims(*this, m_elementAnims, true, {});
  StartCountUp();
}

void UIWinController::Hide() {
  cs::TweenSystem& tweens = cs::Tweens(world());
  // Stops the count-up first, since its completion would start a pop on a card that is already
  // hidden.
  tweens.KillTarget(*this);
  if (cs::Text* label = uGUI_NumberEnemyDied.get()) {
    tweens.KillTarget(label->transform());
    // A pop cut short leaves the label somewhere between 1.3 and 1, so the scale is put back for
    // the next Show.
    label->transform().SetLocalScale(cs::Vec3(1));
  }
  object().SetActive(false);
}

void UIWinController::UpdateStageLevel() {
  ShowLevelLabel(uGUI_Level);
}

void UIWinController::OnNext() {
  if (GameManager* manager = GameManager::Instance()) manager->LoadNextLevelIndex();
  // UpdateValue also rewrites the bar's level number from the current index, not just the fill.
  if (UIGameplayController* hud = UIManager::Gameplay())
    if (ProcessBarController* bar = hud->ProcessBar()) bar->UpdateValue(0);
  Hide();
}

void UIWinController::StartCountUp() {
  cs::TweenSystem& tweens = cs::Tweens(world());
  // A second Show without a Hide would otherwise leave two count-ups writing the same label.
  tweens.KillTarget(*this);
  // Kept as a snapshot, so the count's target does not depend on the level staying loaded.
  kills_ = CurrentKills();
  // -1 equals no count, so ShowKills(0) gets past its unchanged check and replaces the number left
  // from the previous level.
  shown_ = -1;
  ShowKills(0);
  // With no kills the card stays at 0, with neither count nor pop.
  if (kills_ <= 0) return;
  const cs::Ref<UIWinController> self(this);
  tweens
      .To([self] { return self ? static_cast<float>(self->shown_) : 0.0f; },
          [self](float value) {
            // Rounding down keeps the total for the very end: with 7 kills, a tween value of 6.9
            // still shows 6.
            if (UIWinController* win = self.get())
              win->ShowKills(static_cast<int32_t>(std::floor(value)));
          },
          static_cast<float>(kills_), m_countUpTime)
      .SetDelay(m_countUpDelay)
      .SetIgnoreTimeScale()
      .SetTarget(*this)
      .OnComplete([self] {
        UIWinController* win = self.get();
        cs::Text* label = win ? win->uGUI_NumberEnemyDied.get() : nullptr;
        if (!label) return;
        // Writes the exact total before the pop, whatever value the last tween step gave. With the
        // default times it lands 1.1 s after opening and the pop ends at 1.35 s.
        win->ShowKills(win->kills_);
        label->transform().SetLocalScale(cs::Vec3(kPopScale));
        cs::Tweens(win->world())
            .Scale(label->transform(), 1.0f, kPopSeconds)
            .SetIgnoreTimeScale()
            .SetEase(cs::Ease::kOutBack);
      });
}

// Writes the text only when the number changes, from a buffer on the stack: a count-up rewrites
// the label a handful of times, not every frame.
void UIWinController::ShowKills(int32_t value) {
  if (value == shown_) return;
  // Recorded before the label check, so ShownKills() follows the count even when no label is set.
  shown_ = value;
  cs::Text* label = uGUI_NumberEnemyDied.get();
  if (!label) return;
  // Room for the longest int32_t, "-2147483648" with 11 characters. to_chars adds no terminator,
  // so the text is passed with its length.
  char digits[12];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  label->SetText(std::string_view(digits, error == std::errc() ? end - digits : 0));
}

// ---- UILoseController -----------------------------------------------------------------------

void UILoseController::DescribeFields(cs::FieldVisitor& v) {
  cs::Field(v, "uGUI_Level", uGUI_Level);
  cs::Field(v, "uGUI_NumberEnemyDied", uGUI_NumberEnemyDied);
  cs::Field(v, "btnRetry", btnRetry);
  cs::Field(v, "uGUI_Reason", uGUI_Reason);
  cs::Field(v, "m_elementAnims", m_elementAnims);
}

void UILoseController::OnCreated() {
  if (cs::Button* button = btnRetry.get())
    button->onClick.AddListener([self = cs::Ref<UILoseController>(this)] {
      if (self) self->OnRetry();
    });
}

void UILoseController::Show() {
  if (UIManager* root = UIManager::Instance())
    if (UIWinController* win = root->UIWin(); win && win->object().activeSelf()) win->Hide();
  ShowLevelLabel(uGUI_Level);
  object().SetActive(true);
  PlayElementAnims(*this, m_elementAnims, true, {});
}

// This card has no count-up or pop of its own to stop, unlike the win card.
void UILoseController::Hide() {
  object().SetActive(false);
}

void UILoseController::UpdateFailReason(EFailReason why) {
  if (cs::Text* reason = uGUI_Reason.get()) reason->SetText(FailReasonLine(why));
}

// The caller supplies the number and it appears at once; Show does not touch this label, so an
// earlier value stays until this is called again.
void UILoseController::UpdateNumberEnemyDie(int value) {
  if (cs::Text* text = uGUI_NumberEnemyDied.get()) text->SetText(std::to_string(value));
}

void UILoseController::OnRetry() {
  if (GameManager* manager = GameManager::Instance()) manager->LoadReplayLevel();
  Hide();
}

}  // namespace curveshot
