#pragma once
// MoneyLabel: shows the saved record's money in short units ("1.5K") on the label of its
// object whenever it is shown; with an AlignIconByText beside it the coin icon follows the text.

#include "engine/core/component.h"

namespace curveshot {

class MoneyLabel final : public cs::Component {
 public:
  CS_COMPONENT(MoneyLabel)

  /// Writes the current amount now.
  void Refresh();

 protected:
  void OnEnabled() override { Refresh(); }
};

}  // namespace curveshot
