#pragma once
// Private helpers shared by the clip and controller readers: file text, numbers, and the
// "path: /pointer: message" lines every problem is reported as.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"

namespace cs::anim_json {

/// Collects the problems of one file.
struct Problems {
  const std::string& path;
  std::vector<std::string>& errors;
  void Add(const std::string& pointer, const std::string& message) const {
    errors.push_back(path + ": " + (pointer.empty() ? "/" : pointer) + ": " + message);
  }
};

/// An integer JSON number that fits an int32.
bool ReadInt(const nlohmann::json& j, int32_t& out);
/// Checks the "version": 1 header.
void CheckVersion(const nlohmann::json& object, const Problems& problems);
/// Reports every key of `object` not in `known` as unknown.
void CheckKeys(const nlohmann::json& object, std::initializer_list<const char*> known,
               const std::string& pointer, const Problems& problems);

}  // namespace cs::anim_json
