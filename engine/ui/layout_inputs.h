#pragma once
// UiLayoutInputs: a byte record of everything one UI layout pass reads, so that a pass whose
// inputs are all the same as the previous one's can keep that pass's results (draw lists, hit
// list, rectangles) instead of computing them again.
//
// - Each pass records in the order it walks the UI, compared as it goes with the previous pass's
//   record, which it overwrites. Equal bytes mean equal inputs: floats are
//   compared by bit pattern, so -0 against 0 or a NaN counts as a change (one extra layout, never
//   a missed one).
// - Anything a recorder cannot describe marks the record unknown (MarkUnknown), which always
//   counts as changed: a graphic type that does not list its inputs is laid out every frame.
// - The buffer keeps its capacity, so a steady UI records without allocating.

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
    used_ = 0;
    changed_ = !valid_;
    valid_ = true;
  }

  /// Records the bytes of a trivially copyable value (a number, a vector, a pointer).
  template <typename T>
  void Add(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    Put(&value, sizeof(T));
  }

  /// Records a string's length and characters (so "ab","c" and "a","bc" differ).
  void AddString(std::string_view s) {
    Add(s.size());
    if (!s.empty()) Put(s.data(), s.size());
  }

  /// Something this pass depends on could not be recorded: the pass counts as changed, and so
  /// does the next one.
  void MarkUnknown() { changed_ = true, valid_ = false; }

  /// Ends the record: true when it differs from the previous one (or either is unknown, or
  /// there was none). The new record becomes the one the next pass is compared with.
  bool End() {
    if (used_ != record_.size()) changed_ = true;
    record_.resize(used_);  // never grows here: Put already made room
    return changed_;
  }

  /// Forgets the previous record: the next pass counts as changed.
  void Invalidate() { valid_ = false; }

 private:
  // Compares in place with the previous record and overwrites what differs, so an unchanged UI
  // only reads.
  [[gnu::always_inline]] void Put(const void* bytes, size_t n) {
    if (used_ + n > record_.size()) {
      record_.resize(used_ + n);
      changed_ = true;
    }
    unsigned char* at = record_.data() + used_;
    if (std::memcmp(at, bytes, n) != 0) {
      std::memcpy(at, bytes, n);
      changed_ = true;
    }
    used_ += n;
  }

  std::vector<unsigned char> record_;
  size_t used_ = 0;
  bool changed_ = true;
  bool valid_ = false;
};

}  // namespace cs
