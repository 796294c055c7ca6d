#pragma once
// Field values as JSON, in the shape template files use: numbers, bools, strings, vectors and
// colours as arrays, enums by name, references as object paths ("" when null), arrays as arrays.

#include <nlohmann/json.hpp>

#include "engine/core/field.h"

namespace cs {

/// The JSON form of one field's current value.
nlohmann::ordered_json FieldToJson(const FieldRef& field);
/// A float as the shortest decimal that reads back as the same float (0.1f → 0.1, not
/// 0.10000000149011612), so dumps and traces stay readable and stable.
double ShortestDouble(float value);
/// [x, y, z] with shortest decimals.
nlohmann::ordered_json Vec3ToJson(const Vec3& v);

/// Collects a component's described fields (or live state) into a JSON object.
class JsonFieldWriter : public FieldVisitor {
 public:
  void Visit(std::string_view name, const FieldRef& field) override;
  nlohmann::ordered_json& json() { return json_; }

 private:
  nlohmann::ordered_json json_ = nlohmann::ordered_json::object();
};

}  // namespace cs
