#pragma once
// Shared by the fuzz targets: a content folder private to this process, where each input is
// written as a file beside the shipped content, and the component registry of the game.
//
// - The folder mirrors the shipped content (one symbolic link per entry of it), so an input that
//   nests "templates/opponents/enemy.json" gets the real template, and the loaders run exactly
//   as they do for the game. It is removed when the process exits normally.
// - The registry holds the engine's and the game's component types, as the program registers
//   them, so fields of real components are read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cs {
class ComponentRegistry;
}

namespace cs::fuzz {

/// Quiets the logger's console outlet; call from LLVMFuzzerInitialize, before anything logs.
void QuietLogs();

/// The input as text (the bytes as they are; no terminator is needed by the readers).
inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

class FuzzContent {
 public:
  /// The process's folder, made on first use.
  static FuzzContent& Get();

  const std::string& dir() const { return dir_; }
  /// Writes `text` to `file` (a path under the folder; replaced each time).
  void Write(const std::string& file, std::string_view text) const;
  /// Every component type of the engine and the game.
  const ComponentRegistry& registry() const;

 private:
  FuzzContent();
  std::string dir_;
};

/// Stops the run with a message, so that libFuzzer keeps the input as a crash: for properties
/// the code promises (a failed load names its problems, a record reads back as it was written).
[[noreturn]] void Fail(std::string_view what);

}  // namespace cs::fuzz
