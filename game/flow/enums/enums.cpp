#include "game/flow/enums/enums.h"

namespace curveshot {

std::string_view TagName(ETagName tag) {
  return cs::EnumName(cs::EnumTraits<ETagName>::kEntries, static_cast<int32_t>(tag));
}

bool HasTag(std::string_view tagText, ETagName tag) {
  return tagText == TagName(tag);
}

std::string_view ToString(EStatusLevel status) {
  return cs::EnumName(cs::EnumTraits<EStatusLevel>::kEntries, static_cast<int32_t>(status));
}

std::string_view ToString(EUIGameplayType mode) {
  return cs::EnumName(cs::EnumTraits<EUIGameplayType>::kEntries, static_cast<int32_t>(mode));
}

}  // namespace curveshot
