/*
 * Turns the saved money into short text and passes it to a label component on the same object,
 * using 0 when there is no ManagerData.
 */
#include "game/ui/money_label.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/ui/text.h"
#include "game/services/manager_data.h"
#include "game/ui/manager_ui.h"
#include "game/ui/ui_widgets.h"

namespace curveshot {

void MoneyLabel::Refresh() {
  const ManagerData* data = ManagerData::I();
  const float money = data ? data->_gameData.money : 0;
  // The record keeps a float; whole coins are what a player counts.
  const double whole =
      std::isfinite(money) ? std::clamp(std::floor(double{money}), -9e18, 9e18) : 0;
  // The clamp keeps this cast inside int64_t, whose limit is about 9.22e18; 1234.9 becomes 1234.
  const auto coins = static_cast<int64_t>(whole);
  const std::string text = ManagerUI::FormatMoneyUnit(coins);
  if (AlignIconByText* align = object().GetComponent<AlignIconByText>()) {
    align->SetText(text);
  } else if (cs::Text* label = object().GetComponent<cs::Text>()) {
    label->text = text;
  }
}

}  // namespace curveshot
