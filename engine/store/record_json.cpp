#include "engine/store/record_json.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/field_json.h"

namespace cs::record_detail {

using Json = nlohmann::json;

std::string ToJson(Describe describe, void* record, int indent) {
  JsonFieldWriter writer;
  describe(record, writer);
  // Replace, not throw, on strings that are not valid UTF-8: a save must never fail for that.
  return writer.json().dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool FromJson(std::string_view json, Describe describe, void* record, std::string& error) {
  Json parsed;
  try {
    parsed = Json::parse(json.begin(), json.end());
  } catch (const Json::exception& e) {
    // Not only parse errors: a number beyond a double (1e999) is an out_of_range. what() is
    // "[json.exception.parse_error.101] parse error at line 1, column 9: ...".
    const std::string_view what = e.what();
    const size_t start = what.find("] ");
    error = "not valid JSON: " +
            std::string(start == std::string_view::npos ? what : what.substr(start + 2));
    return false;
  }
  if (std::string at; !JsonDepthWithin(parsed, kMaxJsonDepth, at)) {
    error = "record: " + at + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return false;
  }
  // The same reader as template files, so a record and a template agree on every value's
  // shape. Unknown keys are skipped: an older build must read a newer build's save.
  std::vector<std::string> errors;
  const FieldReadContext context{
      .file = "record", .errors = &errors, .refs = nullptr, .ignoreUnknownMembers = true};
  FieldsFromJson(
      parsed, [&](FieldVisitor& visitor) { describe(record, visitor); }, "", context,
      /*ignoreUnknown=*/true);
  if (errors.empty()) return true;
  error = errors.front();
  if (errors.size() > 1) error += " (and " + std::to_string(errors.size() - 1) + " more)";
  return false;
}

}  // namespace cs::record_detail
