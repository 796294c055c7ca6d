/*
 * Translates enum values to names and back by scanning the entry table; the first match wins.
 */
#include "engine/core/field.h"

namespace cs {

std::string_view EnumName(std::span<const EnumEntry> entries, int32_t value) {
  for (const EnumEntry& e : entries)
    if (e.value == value) return e.name;
  return {};
}

std::string EnumNameList(std::span<const EnumEntry> entries, std::string_view separator) {
  std::string out;
  for (const EnumEntry& e : entries) {
    // Entries A and B with separator "/" give "A/B", with none leading.
    if (!out.empty()) out += separator;
    out += e.name;
  }
  return out;
}

bool EnumValue(std::span<const EnumEntry> entries, std::string_view name, int32_t& value) {
  for (const EnumEntry& e : entries) {
    if (e.name == name) {
      value = e.value;
      return true;
    }
  }
  // value is left as the caller set it.
  return false;
}

}  // namespace cs
