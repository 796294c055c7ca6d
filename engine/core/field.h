#pragma once
// Field descriptions: each component lists its authored fields once, and that one list drives
// loading from template files, deep copies on instantiate, the `--dump` output and the inspector.
//
//   void DescribeFields(FieldVisitor& v) override {
//     Field(v, "speed", speed);      // float, int32_t, bool, std::string, Vec2/3/4, Color, Quat
//     Field(v, "target", target);    // Ref<SceneObject> or Ref<SomeComponent>
//     Field(v, "status", status);    // an enum with EnumTraits
//     Field(v, "points", points);    // std::vector of any of the above
//     Field(v, "entries", entries);  // a plain struct with its own DescribeFields (a record),
//   }                                //   alone or in a std::vector
//
// - A visitor sees a type-erased `FieldRef`: kind, address and, for enums, references and
//   arrays, the extra information needed to read and write it.
// - Names are the names used in template files; keep them stable, saved content relies on them.

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace cs {

class SceneObject;
class Component;
class Template;
class FieldVisitor;

/// A field naming another template file (a level, the disc, an effect…), by its path under the
/// content folder. The loader fills `resolved`; instantiate it with the content module.
struct TemplateRef {
  std::string path;
  const Template* resolved = nullptr;
  bool operator==(const TemplateRef& o) const { return path == o.path; }
};

/// Kinds of shipped asset a field may name; the name is looked up by the module that owns the
/// kind (renderer, audio, animation).
enum class AssetKind : uint8_t { kMesh, kMaterial, kClip, kSound, kSprite, kTexture, kController };

/// A bool that can live in a std::vector field: std::vector<bool> packs bits and cannot hand out
/// a bool&, so arrays of flags are std::vector<Bool>.
struct Bool {
  bool value = false;
  Bool(bool v = false) : value(v) {}       // NOLINT: implicit on purpose, like a bool
  operator bool() const { return value; }  // NOLINT
};

/// The untyped part of `Asset<K>`; a FieldRef of kind kAsset points at this.
struct AssetName {
  std::string name;
  bool operator==(const AssetName&) const = default;
};

/// A field naming an asset by its name ("hit", "disc_mesh").
template <AssetKind K>
struct Asset : AssetName {
  static constexpr AssetKind kKind = K;
};

enum class FieldKind : uint8_t {
  kBool,
  kInt,     // int32_t
  kFloat,   // float
  kString,  // std::string
  kVec2,
  kVec3,
  kVec4,
  kColor,
  kQuat,
  kEnum,          // an int32-sized enum, by name
  kObjectRef,     // Ref<SceneObject>
  kComponentRef,  // Ref<T> for a component type T
  kTemplate,      // TemplateRef
  kAsset,         // Asset<K>: `assetKind` says which kind
  kArray,         // std::vector of one of the kinds above
  kRecord,        // a plain struct that describes its own fields (DescribeFields)
};

struct EnumEntry {
  std::string_view name;
  int32_t value;
};

/// Specialise for each enum used as a field: `static constexpr EnumEntry kEntries[] = {...};`
template <class E>
struct EnumTraits;

struct FieldRef;

/// Type-erased access to a `std::vector<T>` field.
struct ArrayOps {
  size_t (*size)(const void* vec);
  void (*resize)(void* vec, size_t n);
  FieldRef (*element)(void* vec, size_t i);
};

struct FieldRef {
  FieldKind kind = FieldKind::kInt;
  void* data = nullptr;
  std::span<const EnumEntry> enumEntries;  // kEnum
  /// kComponentRef: whether a component may be stored in this reference (a dynamic_cast).
  bool (*accepts)(const Component*) = nullptr;
  const ArrayOps* array = nullptr;         // kArray
  std::string_view typeName;               // kComponentRef: the referenced type, for messages
  AssetKind assetKind = AssetKind::kMesh;  // kAsset
  /// kRecord: lists the record's own fields, as a component's DescribeFields does.
  void (*describe)(void* record, FieldVisitor& visitor) = nullptr;
  /// kInt, kFloat (and the elements of an array of them): the authored range, inclusive. A
  /// value outside it is refused when a file is read. Unbounded unless given (FieldLimits).
  double minValue = -std::numeric_limits<double>::infinity();
  double maxValue = std::numeric_limits<double>::infinity();

  template <class T>
  T& as() const {
    return *static_cast<T*>(data);
  }
};

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  virtual void Visit(std::string_view name, const FieldRef& field) = 0;
};

// ---- MakeFieldRef: the kind of each supported C++ type -------------------------------------

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};

template <class T>
struct IsAsset : std::false_type {};
template <AssetKind K>
struct IsAsset<Asset<K>> : std::true_type {};

/// A plain struct (not a component) that lists its own fields: a list entry of a pool, an
/// effect kind… Records nest inside fields and arrays like any other value.
template <class T>
concept DescribedRecord = std::is_class_v<T> && requires(T& record, FieldVisitor& visitor) {
  record.DescribeFields(visitor);
};

template <class T>
FieldRef MakeFieldRef(T& value);

template <class T>
inline constexpr ArrayOps kVectorOps{
    [](const void* v) { return static_cast<const std::vector<T>*>(v)->size(); },
    [](void* v, size_t n) { static_cast<std::vector<T>*>(v)->resize(n); },
    [](void* v, size_t i) { return MakeFieldRef((*static_cast<std::vector<T>*>(v))[i]); },
};

template <class T>
FieldRef MakeFieldRef(T& value) {
  FieldRef f;
  f.data = &value;
  static_assert(!std::is_same_v<T, std::vector<bool>>,
                "std::vector<bool> cannot hand out bool&: use std::vector<cs::Bool>");
  if constexpr (std::is_same_v<T, bool>) {
    f.kind = FieldKind::kBool;
  } else if constexpr (std::is_same_v<T, Bool>) {
    f.kind = FieldKind::kBool;
    f.data = &value.value;
  } else if constexpr (std::is_same_v<T, int32_t>) {
    f.kind = FieldKind::kInt;
  } else if constexpr (std::is_same_v<T, float>) {
    f.kind = FieldKind::kFloat;
  } else if constexpr (std::is_same_v<T, std::string>) {
    f.kind = FieldKind::kString;
  } else if constexpr (std::is_same_v<T, Vec2>) {
    f.kind = FieldKind::kVec2;
  } else if constexpr (std::is_same_v<T, Vec3>) {
    f.kind = FieldKind::kVec3;
  } else if constexpr (std::is_same_v<T, Vec4>) {
    f.kind = FieldKind::kVec4;
  } else if constexpr (std::is_same_v<T, Color>) {
    f.kind = FieldKind::kColor;
  } else if constexpr (std::is_same_v<T, Quat>) {
    f.kind = FieldKind::kQuat;
  } else if constexpr (std::is_enum_v<T>) {
    static_assert(sizeof(T) == sizeof(int32_t), "enum fields are stored as int32");
    f.kind = FieldKind::kEnum;
    f.enumEntries = EnumTraits<T>::kEntries;
  } else if constexpr (IsRef<T>::value) {
    using Target = typename IsRef<T>::Target;
    if constexpr (std::is_same_v<Target, SceneObject>) {
      f.kind = FieldKind::kObjectRef;
    } else {
      f.kind = FieldKind::kComponentRef;
      f.accepts = [](const Component* c) {
        return c == nullptr || dynamic_cast<const Target*>(c) != nullptr;
      };
      f.typeName = Target::kTypeName;
    }
  } else if constexpr (std::is_same_v<T, TemplateRef>) {
    f.kind = FieldKind::kTemplate;
  } else if constexpr (IsAsset<T>::value) {
    f.kind = FieldKind::kAsset;
    f.assetKind = T::kKind;
    f.data = static_cast<AssetName*>(&value);
  } else if constexpr (IsVector<T>::value) {
    f.kind = FieldKind::kArray;
    f.array = &kVectorOps<typename T::value_type>;
  } else if constexpr (DescribedRecord<T>) {
    f.kind = FieldKind::kRecord;
    f.describe = [](void* record, FieldVisitor& visitor) {
      static_cast<T*>(record)->DescribeFields(visitor);
    };
  } else {
    static_assert(sizeof(T) == 0, "unsupported field type");
  }
  return f;
}

/// Describes one field to `v`.
template <class T>
void Field(FieldVisitor& v, std::string_view name, T& value) {
  v.Visit(name, MakeFieldRef(value));
}

/// The range a designer may author for a number: counts that make objects (shots, icons,
/// copies, particles) and sizes get one, so that a typo cannot stall the game or exhaust memory.
struct FieldLimits {
  double min;
  double max;
};

/// Describes a number field (or a std::vector of numbers) with its authored range.
template <class T>
void Field(FieldVisitor& v, std::string_view name, T& value, FieldLimits limits) {
  FieldRef f = MakeFieldRef(value);
  f.minValue = limits.min;
  f.maxValue = limits.max;
  v.Visit(name, f);
}

/// The name of an enum value, or "" when it has none.
std::string_view EnumName(std::span<const EnumEntry> entries, int32_t value);
/// The name of a member of an enum that has EnumTraits, or "" when the value names none.
template <class E>
requires std::is_enum_v<E> std::string_view EnumName(E value) {
  return EnumName(EnumTraits<E>::kEntries, static_cast<int32_t>(value));
}
/// Every member's name in order, joined by `separator`, for messages that list the choices.
std::string EnumNameList(std::span<const EnumEntry> entries, std::string_view separator);
/// The value of an enum name; false when the name is unknown.
bool EnumValue(std::span<const EnumEntry> entries, std::string_view name, int32_t& value);

}  // namespace cs
