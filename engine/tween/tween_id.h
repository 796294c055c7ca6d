#pragma once
// Ids that group tweens so that game code can kill or complete them together.
//
// An id is one of: nothing (the default), a number (any integer or enum), a text, or a scene
// object / component (by its handle, so an id made from an object stays distinct from every
// later object that reuses its memory). Ids of different kinds never match: 3 and "3" differ.
// NOTE: enums are stored as their number, so `Kind::kFade` (== 2) and the number 2 are the same id.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/core/handle.h"

namespace cs {

class TweenId {
 public:
  TweenId() = default;
  template <class T>
  requires(std::integral<T> && !std::same_as<T, bool>) || std::is_enum_v<T> TweenId(T number)
      : value_(static_cast<int64_t>(number)) {}                  // NOLINT: ids read like values
  TweenId(std::string_view text) : value_(std::string(text)) {}  // NOLINT
  TweenId(const char* text) : value_(std::string(text)) {}       // NOLINT
  TweenId(std::string text) : value_(std::move(text)) {}         // NOLINT
  /// The object's handle; a null pointer gives the empty id.
  TweenId(const HandleTarget* object) {  // NOLINT
    if (object) value_ = HandleKey{object->handleId().index, object->handleId().generation};
  }
  TweenId(const HandleTarget& object) : TweenId(&object) {}  // NOLINT
  /// The referenced object's handle; a null or stale reference gives the empty id.
  TweenId(const RefBase& ref) : TweenId(ref.target()) {}  // NOLINT

  bool empty() const { return std::holds_alternative<std::monostate>(value_); }
  bool operator==(const TweenId& other) const = default;

 private:
  struct HandleKey {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const HandleKey&) const = default;
  };
  std::variant<std::monostate, int64_t, std::string, HandleKey> value_;
};

}  // namespace cs
