#pragma once
// The win and lose screens. Each shows "LEVEL n" of the level just played; the win screen's
// button moves on to the next level, the lose screen's button replays this one.
// Showing a screen activates it at once (when the game asks) and then plays its elements' show
// tweens (m_elementAnims: the dim fading in, the title scaling up, the button sliding in), so
// the screen animates in without changing when it opens or when its button works.

#include <vector>

#include "engine/core/component.h"
#include "game/flow/enums/enums.h"
#include "game/ui/ui_element_anim.h"

namespace cs {
class Button;
class Text;
}  // namespace cs

namespace curveshot {

class UIWinController : public cs::Component {
 public:
  CS_COMPONENT(UIWinController)

  cs::Ref<cs::Text> uGUI_Level;
  cs::Ref<cs::Button> btnNext;
  std::vector<cs::Ref<UIElementAnim>> m_elementAnims;  ///< played on each Show

  void DescribeFields(cs::FieldVisitor& v) override;

  void Show();
  void Hide();

 protected:
  void OnCreated() override;

 private:
  void UpdateStageLevel();
  void OnNext();
};

class UILoseController : public cs::Component {
 public:
  CS_COMPONENT(UILoseController)

  cs::Ref<cs::Text> uGUI_Level;
  cs::Ref<cs::Text> uGUI_NumberEnemyDied;
  cs::Ref<cs::Button> btnRetry;
  EFailReason failReason = EFailReason::NONE;          ///< the reason of the latest fail
  std::vector<cs::Ref<UIElementAnim>> m_elementAnims;  ///< played on each Show

  void DescribeFields(cs::FieldVisitor& v) override;

  void Show();
  void Hide();
  void UpdateNumberEnemyDie(int value);
  /// Why the level was lost; called by the level right before Show.
  void UpdateFailReason(EFailReason why);

 protected:
  void OnCreated() override;

 private:
  void OnRetry();
};

}  // namespace curveshot
