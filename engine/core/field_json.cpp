/*
 * Converts described fields to JSON and back, with one switch over the field kind for each
 * direction. FieldToJson calls itself for array elements and, through JsonFieldWriter, for record
 * members; FieldFromJson does the same through FieldsFromJson. Reading does not stop at a bad
 * value: it appends an error carrying the value's JSON pointer and goes on with the siblings.
 * Object, component and template references are only parked in the context's list during reading,
 * for a later step to resolve. Both directions recurse once per nesting level, whereas
 * JsonDepthWithin measures depth with a stack of its own.
 */
#include "engine/core/field_json.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "engine/core/component.h"
#include "engine/core/float_text.h"
#include "engine/core/scene_object.h"

namespace cs {

// Widening 0.1f directly gives 0.10000000149011612. Printing the float's shortest text, "0.1", and
// parsing that as a double gives the double 0.1, which the JSON library prints as 0.1.
double ShortestDouble(float value) {
  // JSON has no form for NaN or infinity, so 0 is written in their place.
  if (!std::isfinite(value)) return 0.0;
  if (value == 0) return 0.0;  // -0 would print as "-0.0" and differ from a fresh 0
  // A shortest float takes at most a sign, 9 digits, a point and a four-character exponent, 15 in
  // all. It therefore fits, and `end` is not null in the subtraction below.
  char buffer[32];
  const char* end = ShortestChars(buffer, buffer + sizeof buffer, value);
  const ParsedDouble out = ParseDouble({buffer, static_cast<size_t>(end - buffer)});
  return out.ec == std::errc() ? out.value : value;
}

nlohmann::ordered_json Vec3ToJson(const Vec3& v) {
  return {ShortestDouble(v.x), ShortestDouble(v.y), ShortestDouble(v.z)};
}

// Reads `n` floats in a row starting at `f`. Callers pass the address of a first member, so the
// members of those types must be adjacent floats in the order the file uses.
static nlohmann::ordered_json FloatsToJson(const float* f, int n) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (int i = 0; i < n; ++i)
    out.push_back(ShortestDouble(f[i]));
  return out;
}

nlohmann::ordered_json FieldToJson(const FieldRef& field) {
  switch (field.kind) {
    case FieldKind::kBool:
      return field.as<bool>();
    case FieldKind::kInt:
      return field.as<int32_t>();
    case FieldKind::kFloat:
      return ShortestDouble(field.as<float>());
    case FieldKind::kString:
      return field.as<std::string>();
    case FieldKind::kVec2:
      return FloatsToJson(&field.as<Vec2>().x, 2);
    case FieldKind::kVec3:
      return FloatsToJson(&field.as<Vec3>().x, 3);
    case FieldKind::kVec4:
      return FloatsToJson(&field.as<Vec4>().x, 4);
    case FieldKind::kColor:
      return FloatsToJson(&field.as<Color>().r, 4);
    case FieldKind::kQuat: {
      const Quat& q = field.as<Quat>();
      // The file order is x, y, z, w. Copying by name keeps that order whatever the layout of Quat
      // in memory.
      const float xyzw[4] = {q.x, q.y, q.z, q.w};
      return FloatsToJson(xyzw, 4);
    }
    case FieldKind::kEnum: {
      const int32_t value = field.as<int32_t>();
      // A value without a name is written as its number instead of being lost.
      const std::string_view name = EnumName(field.enumEntries, value);
      return name.empty() ? nlohmann::ordered_json(value)
                          : nlohmann::ordered_json(std::string(name));
    }
    case FieldKind::kObjectRef: {
      // A reference whose target has been destroyed resolves to null here, so it is written as ""
      // just like one that was never set.
      const SceneObject* o = field.as<Ref<SceneObject>>().get();
      return o ? o->Path() : std::string();
    }
    case FieldKind::kComponentRef: {
      // The cast is unchecked: a kComponentRef field must only ever hold components. The path
      // written is that of the owning object and does not say which component was meant.
      const auto* c = static_cast<const Component*>(field.as<RefBase>().target());
      return c ? c->object().Path() : std::string();
    }
    case FieldKind::kTemplate:
      return field.as<TemplateRef>().path;
    case FieldKind::kAsset:
      return field.as<AssetName>().name;
    case FieldKind::kArray: {
      nlohmann::ordered_json out = nlohmann::ordered_json::array();
      const size_t n = field.array->size(field.data);
      for (size_t i = 0; i < n; ++i)
        out.push_back(FieldToJson(field.array->element(field.data, i)));
      return out;
    }
    case FieldKind::kRecord: {
      // The record describes itself to a writer whose Visit calls FieldToJson for each member. A
      // record that describes nothing gives {}, since the writer starts from an empty object.
      JsonFieldWriter members;
      field.describe(field.data, members);
      // json() returns a reference, so without the move the whole subtree would be copied.
      return std::move(members.json());
    }
  }
  return nullptr;
}

bool JsonToFloat(const nlohmann::json& j, float& out) {
  if (!j.is_number()) return false;
  // Narrowing a double beyond the float range is undefined behaviour, so check first.
  const double d = j.get<double>();
  // Written as a negated <= so that NaN, which fails every comparison, is refused together with
  // infinity and values such as 1e39.
  if (!(std::abs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
  out = static_cast<float>(d);
  return true;
}

// An empty pointer means the whole document and is printed as "/". A typical line reads "a.json:
// /pos/1: expected a number".
void FieldReadContext::Error(const std::string& pointer, const std::string& message) const {
  errors->push_back(file + ": " + (pointer.empty() ? "/" : pointer) + ": " + message);
}

// Works in one pass over the key, so the '~' that an escape adds is not escaped again: "a~/b"
// becomes "a~0~1b".
std::string JsonPointerKey(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

// With limit 2, {"a":[[1]]} pushes the object, the outer array and the inner array; the third push
// exceeds the limit and `pointer` becomes "/a/0". On success `pointer` is left alone, and a lone
// scalar passes at any limit.
bool JsonDepthWithin(const nlohmann::json& json, int limit, std::string& pointer) {
  if (!json.is_structured()) return true;
  // Depth first with a stack of the arrays and objects being walked, so the stack is the path:
  // no per-value work beyond the walk itself, and the pointer is built only on failure.
  struct Level {
    const nlohmann::json* value;
    nlohmann::json::const_iterator next;   // the next child to look at
    nlohmann::json::const_iterator taken;  // the child being walked below this level
  };
  std::vector<Level> stack;
  // The walk stops as soon as the stack holds limit + 1 levels, so this avoids regrowth for limits
  // up to 1024. The clamp keeps a negative or huge limit from turning into a huge reservation.
  stack.reserve(static_cast<size_t>(std::clamp(limit, 0, 1024)) + 1);
  stack.push_back({&json, json.cbegin(), json.cend()});
  while (!stack.empty()) {
    if (static_cast<int>(stack.size()) > limit) {
      pointer.clear();
      // The last level is the value that is too deep and has no child taken yet. Each level above
      // it contributes the key or index of the child it was walking.
      for (size_t i = 0; i + 1 < stack.size(); ++i) {
        const Level& l = stack[i];
        pointer += "/";
        pointer += l.value->is_object() ? JsonPointerKey(l.taken.key())
                                        : std::to_string(std::distance(l.value->cbegin(), l.taken));
      }
      // Only happens when the root itself is over the limit, that is, for a limit below 1.
      if (pointer.empty()) pointer = "/";
      return false;
    }
    Level& top = stack.back();
    while (top.next != top.value->cend() && !top.next->is_structured())
      ++top.next;
    if (top.next == top.value->cend()) {
      stack.pop_back();
      continue;
    }
    // `next` moves on before the descent, so the walk resumes at the following sibling once the
    // child is popped, while `taken` still names the child for the pointer.
    top.taken = top.next++;
    // Refers into the JSON, not into the stack, so it stays valid if push_back moves the levels.
    // `top` must not be used after that call.
    const nlohmann::json& child = *top.taken;
    stack.push_back({&child, child.cbegin(), child.cend()});
  }
  return true;
}

namespace {

const char* JsonTypeName(const nlohmann::json& j) {
  return j.type_name();
}

// All or nothing: `out` is written only after all `n` values have passed. `n` may be at most 4,
// the size of `tmp`.
bool ReadFloats(const nlohmann::json& j, float* out, int n, const std::string& pointer,
                const FieldReadContext& context) {
  if (!j.is_array() || j.size() != static_cast<size_t>(n)) {
    context.Error(pointer, "expected an array of " + std::to_string(n) + " numbers, got " +
                               (j.is_array() ? std::to_string(j.size()) + " values"
                                             : std::string(JsonTypeName(j))));
    return false;
  }
  float tmp[4];
  for (int i = 0; i < n; ++i) {
    if (!j[static_cast<size_t>(i)].is_number()) {
      context.Error(pointer + "/" + std::to_string(i), "expected a number");
      return false;
    }
    if (!JsonToFloat(j[static_cast<size_t>(i)], tmp[i])) {
      context.Error(pointer + "/" + std::to_string(i), "number out of the range of a float");
      return false;
    }
  }
  std::copy(tmp, tmp + n, out);
  return true;
}

// Numbers print without a trailing ".0" where they are whole, as designers write them.
std::string NumberText(double value) {
  // Below 1e15 a whole double is exact and fits int64_t, so the cast is defined. 10.0 prints as
  // "10" and 0.5 goes through the JSON printer.
  if (value == std::floor(value) && std::abs(value) < 1e15)
    return std::to_string(static_cast<int64_t>(value));
  return nlohmann::json(value).dump();
}

bool WithinLimits(double value, const FieldRef& field, const std::string& pointer,
                  const FieldReadContext& context) {
  // Both ends are allowed. With limits 0 to 1, the value 1 passes and 1.5 reports "1.5 is out of
  // range (0 to 1)".
  if (value >= field.minValue && value <= field.maxValue) return true;
  context.Error(pointer, NumberText(value) + " is out of range (" + NumberText(field.minValue) +
                             " to " + NumberText(field.maxValue) + ")");
  return false;
}

}  // namespace

void FieldFromJson(const nlohmann::json& j, const FieldRef& field, const std::string& pointer,
                   const FieldReadContext& context) {
  // Returns void, so the cases below can report and leave in one statement, before they write to
  // the field.
  auto wrong = [&](const char* expected) {
    context.Error(pointer, std::string("expected ") + expected + ", got " + JsonTypeName(j));
  };
  switch (field.kind) {
    case FieldKind::kBool:
      if (!j.is_boolean()) return wrong("true or false");
      field.as<bool>() = j.get<bool>();
      return;
    case FieldKind::kInt:
      // The test is on how the number was parsed, so 3.0 is refused although it is whole.
      if (!j.is_number_integer()) return wrong("a whole number");
      // Unsigned values above INT64_MAX would wrap when read as signed; refuse them first.
      if ((j.is_number_unsigned() && j.get<uint64_t>() > INT32_MAX) ||
          j.get<int64_t>() < INT32_MIN || j.get<int64_t>() > INT32_MAX) {
        context.Error(pointer, "number out of the 32-bit range");
        return;
      }
      if (!WithinLimits(static_cast<double>(j.get<int64_t>()), field, pointer, context)) return;
      field.as<int32_t>() = j.get<int32_t>();
      return;
    case FieldKind::kFloat: {
      if (!j.is_number()) return wrong("a number");
      float value = 0;
      if (!JsonToFloat(j, value)) {
        context.Error(pointer, "number out of the range of a float");
        return;
      }
      // The limits are tested on the narrowed float, the value that would be stored.
      if (WithinLimits(value, field, pointer, context)) field.as<float>() = value;
      return;
    }
    case FieldKind::kString:
      if (!j.is_string()) return wrong("a string");
      field.as<std::string>() = j.get<std::string>();
      return;
    case FieldKind::kVec2:
      ReadFloats(j, &field.as<Vec2>().x, 2, pointer, context);
      return;
    case FieldKind::kVec3:
      ReadFloats(j, &field.as<Vec3>().x, 3, pointer, context);
      return;
    case FieldKind::kVec4:
      ReadFloats(j, &field.as<Vec4>().x, 4, pointer, context);
      return;
    case FieldKind::kColor:
      ReadFloats(j, &field.as<Color>().r, 4, pointer, context);
      return;
    case FieldKind::kQuat: {
      // Read into a local array because the file has w last while the constructor takes it first.
      // Normalizing makes up for rounded digits: [0, 0, 0, 2] becomes w = 1.
      float xyzw[4];
      if (ReadFloats(j, xyzw, 4, pointer, context))
        field.as<Quat>() = glm::normalize(Quat(xyzw[3], xyzw[0], xyzw[1], xyzw[2]));
      return;
    }
    case FieldKind::kEnum: {
      if (j.is_number_integer()) {
        // A number must still be one of the members: code switches on these values.
        const bool fits = !j.is_number_unsigned() || j.get<uint64_t>() <= INT32_MAX;
        // An unsigned value above INT32_MAX is replaced by one that the range test below refuses;
        // read as signed, 18446744073709551615 would become -1.
        const int64_t number = fits ? j.get<int64_t>() : INT64_MAX;
        // The range test must come before the cast, or -4294967296 would be cut to 0 and could
        // match a member.
        if (number < INT32_MIN || number > INT32_MAX ||
            EnumName(field.enumEntries, static_cast<int32_t>(number)).empty()) {
          context.Error(pointer, "unknown value " + j.dump() +
                                     " (one of: " + EnumNameList(field.enumEntries, ", ") + ")");
          return;
        }
        field.as<int32_t>() = static_cast<int32_t>(number);
        return;
      }
      if (!j.is_string()) return wrong("an enum name");
      int32_t value = 0;
      if (!EnumValue(field.enumEntries, j.get<std::string>(), value)) {
        context.Error(pointer, "unknown value '" + j.get<std::string>() +
                                   "' (one of: " + EnumNameList(field.enumEntries, ", ") + ")");
        return;
      }
      field.as<int32_t>() = value;
      return;
    }
    case FieldKind::kObjectRef:
    case FieldKind::kComponentRef:
    case FieldKind::kTemplate:
      if (!j.is_string()) return wrong("a path string");
      if (!context.refs) {
        context.Error(pointer, "references cannot be read here");
        return;
      }
      // An empty path parks nothing and leaves the field as it stands. A parked entry keeps the
      // FieldRef, so the field's memory must stay in place until the reference is resolved.
      if (!j.get<std::string>().empty())
        context.refs->push_back({field, j.get<std::string>(), pointer});
      return;
    case FieldKind::kAsset:
      if (!j.is_string()) return wrong("an asset name");
      field.as<AssetName>().name = j.get<std::string>();
      return;
    case FieldKind::kArray: {
      if (!j.is_array()) return wrong("an array");
      // Resized once, before any element is read, so elements parked as references are not moved
      // by this loop. The length follows the JSON, and [] empties the array. A bad element reports
      // its own error while the others are still read.
      field.array->resize(field.data, j.size());
      for (size_t i = 0; i < j.size(); ++i) {
        FieldRef element = field.array->element(field.data, i);
        element.minValue = field.minValue;  // an array's limits hold for each of its numbers
        element.maxValue = field.maxValue;
        FieldFromJson(j[i], element, pointer + "/" + std::to_string(i), context);
      }
      return;
    }
    case FieldKind::kRecord:
      if (!j.is_object()) return wrong("an object");
      // Members take their limits from the record's own description. The flag is passed on
      // explicitly because the parameter defaults to false.
      FieldsFromJson(
          j, [&](FieldVisitor& visitor) { field.describe(field.data, visitor); }, pointer, context,
          context.ignoreUnknownMembers);
      return;
  }
}

void JsonFieldWriter::Visit(std::string_view name, const FieldRef& field) {
  // ordered_json keeps insertion order, so members appear in the order they were described. A
  // repeated name overwrites the earlier value.
  json_[std::string(name)] = FieldToJson(field);
}

}  // namespace cs
