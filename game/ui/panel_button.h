#pragma once
// PanelButton: a button that opens a menu panel of the registry (ManagerUI) by kind, such as the
// main menu's settings button. A kind with no panel registered logs the registry's warning and
// opens nothing.
//
// A click on it never starts the level: the release that clicks it is over the UI, and the
// panel it opens covers the screen with its own dim until it is closed.

#include "engine/core/component.h"
#include "game/ui/manager_ui.h"

namespace curveshot {

class PanelButton final : public cs::Component {
 public:
  CS_COMPONENT(PanelButton)

  TypePanelUI _type = TypePanelUI::PanelSetting;  ///< the panel a click opens

  void DescribeFields(cs::FieldVisitor& v) override;

  /// Opens the panel (what a click does).
  void Open();

 protected:
  void OnCreated() override;
};

}  // namespace curveshot
