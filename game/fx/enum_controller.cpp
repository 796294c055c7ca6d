/*
 * Looks the text up in TypePool's EnumTraits table, which also supplies the kinds listed in the
 * error, so a kind added there needs no change here.
 */
#include "game/fx/enum_controller.h"

namespace curveshot {

std::optional<TypePool> EnumController::ConvertToPool(std::string_view type, std::string* error) {
  const std::span<const cs::EnumEntry> entries = cs::EnumTraits<TypePool>::kEntries;
  int32_t value = 0;
  if (cs::EnumValue(entries, type, value)) return static_cast<TypePool>(value);
  if (error) {
    *error = "'" + std::string(type) +
             "' is not a pool kind (kinds: " + cs::EnumNameList(entries, " ") + ")";
  }
  return std::nullopt;
}

}  // namespace curveshot
