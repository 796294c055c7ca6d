#pragma once
// Field values as JSON, in the shape template files use: numbers, bools, strings, vectors and
// colours as arrays, enums by name, references as object paths ("" when null), arrays as arrays.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/field.h"

namespace cs {

/// A reference met while reading: the path text is resolved once the whole tree exists.
struct PendingRef {
  FieldRef field;       ///< kObjectRef, kComponentRef or kTemplate
  std::string path;     ///< as written in the file
  std::string pointer;  ///< JSON pointer of the value, for messages
};

/// Where reading reports its problems and parks its references.
struct FieldReadContext {
  std::string file;                         ///< names the file in messages
  std::vector<std::string>* errors;         ///< "file: /pointer: message" lines are appended
  std::vector<PendingRef>* refs = nullptr;  ///< nullptr: references are an error (plain records)
  /// Members of a nested record that it does not describe: skipped when true (a saved record
  /// read by an older build), errors when false (a typo in a template).
  bool ignoreUnknownMembers = false;
  void Error(const std::string& pointer, const std::string& message) const;
};

/// A JSON number as a float; false for non-numbers and numbers beyond the float range.
bool JsonToFloat(const nlohmann::json& json, float& out);

/// Reads `json` into `field`. A value of the wrong shape leaves the field as it was and adds
/// one error; arrays report each bad element.
void FieldFromJson(const nlohmann::json& json, const FieldRef& field, const std::string& pointer,
                   const FieldReadContext& context);

/// Reads a JSON object of fields into whatever `describe` describes. Unknown keys are errors
/// unless `ignoreUnknown`; keys not in the JSON keep their values.
template <class Describe>
void FieldsFromJson(const nlohmann::json& object, Describe&& describe, const std::string& pointer,
                    const FieldReadContext& context, bool ignoreUnknown = false);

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

/// Collects the names and FieldRefs a description lists, in order.
class FieldCollector : public FieldVisitor {
 public:
  struct Entry {
    std::string_view name;
    FieldRef field;
  };
  void Visit(std::string_view name, const FieldRef& field) override {
    entries.push_back({name, field});
  }
  const FieldRef* Find(std::string_view name) const {
    for (const Entry& e : entries)
      if (e.name == name) return &e.field;
    return nullptr;
  }
  std::vector<Entry> entries;
};

/// JSON pointer escaping of one key ("a/b" → "a~1b").
std::string JsonPointerKey(std::string_view key);

/// Deepest nesting of arrays and objects any content or save file may have. Reading, copying
/// and printing JSON recurse once per level, so a deeper file could overflow the stack.
inline constexpr int kMaxJsonDepth = 256;

/// True when no value of `json` lies more than `limit` arrays/objects deep (the document itself
/// is depth 1). Otherwise false with `pointer` set to the first value that does. Walks with its
/// own stack, so any depth is safe to check.
bool JsonDepthWithin(const nlohmann::json& json, int limit, std::string& pointer);

template <class Describe>
void FieldsFromJson(const nlohmann::json& object, Describe&& describe, const std::string& pointer,
                    const FieldReadContext& context, bool ignoreUnknown) {
  if (!object.is_object()) {
    context.Error(pointer, "expected an object of field values");
    return;
  }
  FieldCollector fields;
  describe(static_cast<FieldVisitor&>(fields));
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::string at = pointer + "/" + JsonPointerKey(it.key());
    if (const FieldRef* f = fields.Find(it.key())) {
      FieldFromJson(it.value(), *f, at, context);
    } else if (!ignoreUnknown) {
      context.Error(at, "unknown field '" + it.key() + "'");
    }
  }
}

}  // namespace cs
