#pragma once
// QualitySettings: the rendering quality level the game runs at, by name, for diagnostics.
// The desktop build has one level, "Default" (full resolution, shadows on); a phone build may
// add lower ones. Main thread only.

#include <string_view>

namespace cs {

class QualitySettings {
 public:
  /// The current level's name. [Default: "Default"]
  static std::string_view CurrentName() { return current_; }
  /// `name` must outlive its use (a string literal).
  static void SetCurrentName(std::string_view name) { current_ = name; }

 private:
  static inline std::string_view current_ = "Default";
};

}  // namespace cs
