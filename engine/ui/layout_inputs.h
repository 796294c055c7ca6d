#pragma once
// UiLayoutInputs: a byte record of everything one UI layout pass reads, so that a pass whose
// inputs are all the same as the previous one's can keep that pass's results (draw lists, hit
// list, rectangles) instead of computing them again.
//
// - Each pass records into a fresh buffer in the order it walks the UI; End() compares it with
//   the previous pass's record and keeps the new one. Equal bytes mean equal inputs: floats are
//   compared by bit pattern, so -0 against 0 or a NaN counts as a change (one extra layout, never
//   a missed one).
// - Anything a recorder cannot describe marks the record unknown (MarkUnknown), which always
//   counts as changed: a graphic type that does not list its inputs is laid out every frame.
// - Both buffers keep their capacity, so a steady UI records without allocating.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

namespace cs {

class UiLayoutInputs {
 public:
  /// Starts a new record.
  void Begin() {
    current_.clear();
    unknown_ = false;
  }

  /// Appends the bytes of a trivially copyable value (a number, a vector, a pointer).
  template <typename T>
  void Add(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    const size_t at = current_.size();
    current_.resize(at + sizeof(T));
    std::memcpy(current_.data() + at, &value, sizeof(T));
  }

  /// Appends a string's length and characters (so "ab","c" and "a","bc" differ).
  void AddString(std::string_view s) {
    Add(s.size());
    const size_t at = current_.size();
    current_.resize(at + s.size());
    if (!s.empty()) std::memcpy(current_.data() + at, s.data(), s.size());
  }

  /// Something this pass depends on could not be recorded: the pass counts as changed.
  void MarkUnknown() { unknown_ = true; }

  /// Ends the record: true when it differs from the previous one (or either is unknown, or
  /// there was none). The new record becomes the one the next pass is compared with.
  bool End() {
    const bool changed =
        unknown_ || !valid_ || current_.size() != previous_.size() ||
        (!current_.empty() && std::memcmp(current_.data(), previous_.data(), current_.size()) != 0);
    current_.swap(previous_);
    valid_ = !unknown_;
    return changed;
  }

  /// Forgets the previous record: the next pass counts as changed.
  void Invalidate() { valid_ = false; }

 private:
  std::vector<unsigned char> current_;
  std::vector<unsigned char> previous_;
  bool unknown_ = false;
  bool valid_ = false;
};

}  // namespace cs
