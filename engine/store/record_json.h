#pragma once
// A plain record (saved game, settings) as one JSON object, through its field description, so
// that it can be kept in the key-value store under one key.
//
//   struct Progress {
//     int32_t level = 1;
//     std::vector<int32_t> stars;
//     void DescribeFields(FieldVisitor& v) { Field(v, "level", level); Field(v, "stars", stars); }
//   };
//   store.SetString("progress", RecordToJson(progress));
//   std::string error;
//   if (!RecordFromJson(store.GetString("progress", "{}"), progress, error)) log::Error(...);
//
// The JSON shape is the one template files use (engine/core/field_json.h): numbers, bools,
// strings, vectors and colours as arrays of numbers, quaternions as [x, y, z, w], enums by
// name, std::vector fields as arrays.
//
// Reading goes through the template files' own reader (FieldsFromJson), so both agree on
// every value's shape:
// - Keys the record does not describe are ignored (a newer build may have written them);
//   described fields missing from the JSON keep the record's current values (its defaults).
// - A value of the wrong shape is an error naming the field by JSON pointer
//   ("record: /stars/2: expected a whole number, got string"); with several, the first is
//   reported and the rest counted.
// - References (to scene objects, components, templates) cannot be read: a record is plain
//   data.
// - All or nothing: on error the record is left exactly as it was (T must be copyable).

#include <string>
#include <string_view>

#include "engine/core/field.h"

namespace cs {

namespace record_detail {
using Describe = void (*)(void* record, FieldVisitor& visitor);
std::string ToJson(Describe describe, void* record, int indent);
bool FromJson(std::string_view json, Describe describe, void* record, std::string& error);

template <class T>
void DescribeRecord(void* record, FieldVisitor& visitor) {
  static_cast<T*>(record)->DescribeFields(visitor);
}
}  // namespace record_detail

/// The record's described fields as a JSON object, in description order. indent < 0 gives
/// one compact line; indent >= 0 pretty-prints with that many spaces.
template <class T>
std::string RecordToJson(T& record, int indent = -1) {
  return record_detail::ToJson(&record_detail::DescribeRecord<T>, &record, indent);
}

/// Reads `json` into `record`. On failure returns false, leaves `record` unchanged and sets
/// `error` to one line saying what and where.
template <class T>
bool RecordFromJson(std::string_view json, T& record, std::string& error) {
  T updated = record;
  if (!record_detail::FromJson(json, &record_detail::DescribeRecord<T>, &updated, error))
    return false;
  record = std::move(updated);
  return true;
}

}  // namespace cs
