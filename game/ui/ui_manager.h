#pragma once
// UIManager: the one way the game reaches the screen-space UI: the gameplay HUD, the win
// screen and the lose screen. The first root created registers itself as Instance().

#include "engine/core/component.h"
#include "game/ui/result_screens.h"
#include "game/ui/ui_gameplay_controller.h"

namespace curveshot {

class UIGameplayController;
class UIWinController;
class UILoseController;

class UIManager : public cs::Component {
 public:
  CS_COMPONENT(UIManager)

  static UIManager* Instance();
  /// The registered root's gameplay HUD, or nullptr when there is no root or it has none.
  static UIGameplayController* Gameplay();

  cs::Ref<UIGameplayController> m_UIGameplay;
  cs::Ref<UIWinController> m_UIWin;
  cs::Ref<UILoseController> m_UILose;

  void DescribeFields(cs::FieldVisitor& v) override;

  UIGameplayController* UIGameplay() const { return m_UIGameplay.get(); }
  UIWinController* UIWin() const { return m_UIWin.get(); }
  UILoseController* UILose() const { return m_UILose.get(); }

 protected:
  void OnCreated() override;
};

}  // namespace curveshot
