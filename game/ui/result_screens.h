#pragma once
// The win and lose screens. Each shows "LEVEL n" of the level just played and the enemies
// killed in it; the win screen's button moves on to the next level, the lose screen's button
// replays this one.
// Showing a screen activates it at once (when the game asks) and then plays its elements' show
// tweens (m_elementAnims: the dim fading in, the title scaling up, the button sliding in), so
// the screen animates in without changing when it opens or when its button works.
//
// - Only one card shows at a time: showing either screen hides the other first.
// - The win card counts its kills up from 0 (the reward moment): after `m_countUpDelay`, over
//   `m_countUpTime`, both in real time, then the number pops. The count is appearance only; the
//   card and its button work from the moment it opens. On the last level of the list (the
//   finale) `uGUI_Finale` is shown as well.
// - The lose card names why the level was lost (UpdateFailReason, FailReasonLine).

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "game/flow/enums/enums.h"
#include "game/ui/ui_element_anim.h"

namespace cs {
class Button;
class SceneObject;
class Text;
}  // namespace cs

namespace curveshot {

/// The lose card's line for a reason; NONE (no reason known) gets a neutral line.
std::string_view FailReasonLine(EFailReason why);

class UIWinController : public cs::Component {
 public:
  CS_COMPONENT(UIWinController)

  cs::Ref<cs::Text> uGUI_Level;
  cs::Ref<cs::Button> btnNext;
  std::vector<cs::Ref<UIElementAnim>> m_elementAnims;  ///< played on each Show
  cs::Ref<cs::Text> uGUI_NumberEnemyDied;              ///< the kills, counted up
  cs::Ref<cs::SceneObject> uGUI_Finale;                ///< shown on the last level only
  float m_countUpDelay = 0.3f;  ///< [Units: s, real time] while the card slides in
  float m_countUpTime = 0.8f;   ///< [Units: s, real time] from 0 to the kills

  void DescribeFields(cs::FieldVisitor& v) override;
  void DescribeState(cs::FieldVisitor& v) override;

  void Show();
  void Hide();
  /// The kill count the card counts up to (the level's count when the card opened).
  int32_t Kills() const { return kills_; }
  /// The number the card shows now.
  int32_t ShownKills() const { return shown_; }

 protected:
  void OnCreated() override;

 private:
  void UpdateStageLevel();
  void OnNext();
  void StartCountUp();
  void ShowKills(int32_t value);

  int32_t kills_ = 0;
  int32_t shown_ = -1;
};

class UILoseController : public cs::Component {
 public:
  CS_COMPONENT(UILoseController)

  cs::Ref<cs::Text> uGUI_Level;
  cs::Ref<cs::Text> uGUI_NumberEnemyDied;
  cs::Ref<cs::Button> btnRetry;
  cs::Ref<cs::Text> uGUI_Reason;                       ///< why the level was lost
  std::vector<cs::Ref<UIElementAnim>> m_elementAnims;  ///< played on each Show

  void DescribeFields(cs::FieldVisitor& v) override;

  void Show();
  void Hide();
  void UpdateNumberEnemyDie(int value);
  /// Writes why the level was lost; called by the level right before Show.
  void UpdateFailReason(EFailReason why);

 protected:
  void OnCreated() override;

 private:
  void OnRetry();
};

}  // namespace curveshot
