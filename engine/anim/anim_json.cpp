/*
 * Validates pieces of JSON for the animation readers. ReadInt answers through its return value,
 * while the two checks append to Problems and carry on, so one pass can gather several messages.
 */
#include "engine/anim/anim_json.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/core/field_json.h"
#include "engine/core/text_file.h"

namespace cs::anim_json {

bool ReadInt(const nlohmann::json& j, int32_t& out) {
  if (j.is_number_integer()) {
    const int64_t v = j.get<int64_t>();
    // Compared in 64 bits before narrowing: 2147483648 is refused, and out keeps its old value.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
      return false;
    out = static_cast<int32_t>(v);
    return true;
  }
  if (j.is_number_float()) {
    // 2.0 is an integer written by a tool that only knows doubles.
    const double d = j.get<double>();
    // 2.5 differs from its floor, 2, and is refused. The range test must precede the cast, which
    // is undefined for a double outside int32.
    if (d != std::floor(d) || std::abs(d) > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(d);
    return true;
  }
  return false;
}

void CheckVersion(const nlohmann::json& object, const Problems& problems) {
  // A value that is not an object also gives end(), so it is reported as a missing version.
  const auto it = object.find("version");
  if (it == object.end())
    problems.Add("", "missing \"version\": 1");
  else if (!it->is_number_integer() || it->get<int64_t>() != 1)
    problems.Add("/version", "unsupported version (this build reads version 1)");
}

void CheckKeys(const nlohmann::json& object, std::initializer_list<const char*> known,
               const std::string& pointer, const Problems& problems) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool found = false;
    for (const char* k : known)
      found = found || it.key() == k;
    if (!found)
      problems.Add(pointer + "/" + JsonPointerKey(it.key()), "unknown key '" + it.key() + "'");
  }
}

}  // namespace cs::anim_json
