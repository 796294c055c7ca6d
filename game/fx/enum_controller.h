#pragma once
// EnumController: a pool kind from its name, for data and tools that name kinds as text.

#include <optional>
#include <string>
#include <string_view>

#include "game/fx/pool_controller.h"

namespace curveshot {

class EnumController {
 public:
  /// The kind whose name is exactly `type` (case-sensitive: "miniball", not "Miniball"). Any
  /// other text is refused: nullopt, and `error` (when given) says what was wrong and lists the
  /// kinds.
  static std::optional<TypePool> ConvertToPool(std::string_view type, std::string* error = nullptr);
};

}  // namespace curveshot
