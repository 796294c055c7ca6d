#pragma once
// ProcessBarController: the level progress bar (a filled image) and the level number beside it.

#include "engine/core/component.h"

namespace cs {
class Text;
class UiImage;
}  // namespace cs

namespace curveshot {

class ProcessBarController : public cs::Component {
 public:
  CS_COMPONENT(ProcessBarController)

  cs::Ref<cs::Text> uGUI_NumberEnemyDied;  ///< shows the 1-based level number
  cs::Ref<cs::UiImage> imgProcess;         ///< its fill amount is the progress

  void DescribeFields(cs::FieldVisitor& v) override;

  /// Fill := m_amount; label := current level index + 1.
  void UpdateValue(float m_amount);
  void ShowProcessBar();
  /// UpdateValue(0), then hidden.
  void HideProcessBar();
};

/// The level title, "LEVEL 3".
class TitleLevelController : public cs::Component {
 public:
  CS_COMPONENT(TitleLevelController)

  cs::Ref<cs::Text> uGUI_CurrentLevel;

  void DescribeFields(cs::FieldVisitor& v) override;

  void UpdateLevel(int m_currentLevel);
  void Show();
  void Hide();
};

/// The tutorial hint; its text and look are authored.
class TextTutorialController : public cs::Component {
 public:
  CS_COMPONENT(TextTutorialController)

  void Show();
  void Hide();
};

}  // namespace curveshot
