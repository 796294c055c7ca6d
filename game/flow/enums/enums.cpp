/*
 * Turns enum members into text through the cs::EnumTraits tables beside the enums, and matches
 * tags by comparing that text exactly.
 */
#include "game/flow/enums/enums.h"

namespace curveshot {

std::string_view TagName(ETagName tag) {
  return cs::EnumName(tag);
}

bool HasTag(std::string_view tagText, ETagName tag) {
  return tagText == TagName(tag);
}

std::string_view ToString(EStatusLevel status) {
  return cs::EnumName(status);
}

std::string_view ToString(EUIGameplayType mode) {
  return cs::EnumName(mode);
}

std::string_view ToString(EFailReason reason) {
  return cs::EnumName(reason);
}

}  // namespace curveshot
