#pragma once
// UtilGame: small general-purpose helpers — a random pronounceable name, and whether any finger
// is on the UI. No flow of the game calls them; they belong to the shared toolbox.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace cs {
class Random;
class World;
}  // namespace cs

namespace curveshot {

class UtilGame {
 public:
  UtilGame() = delete;

  /// The syllable tables, in draw order. "l" is listed twice on purpose (indices 8 and 10), so
  /// it comes up twice as often as any other single consonant.
  static constexpr std::array<std::string_view, 22> kConsonants = {
      "b", "c", "d", "f", "g", "h",  "j",  "k", "l", "m", "l",
      "n", "p", "q", "r", "s", "sh", "zh", "t", "v", "w", "x"};
  static constexpr std::array<std::string_view, 7> kVowels = {"a", "e", "i", "o", "u", "ae", "y"};

  /// A name of consonant-vowel pairs: the first consonant in capitals ("sh" → "SH"), the rest in
  /// lower case; 1 + ⌈(len − 2) / 2⌉ pairs for `len` > 2, one pair for `len` ≤ 2 (negative
  /// included). `len` counts table entries, not characters ("sh", "zh", "ae" are one entry
  /// each), so the text may be longer than `len`: `len` 5 gives e.g. "Kaebisho".
  /// Each entry is drawn uniformly, consonant then vowel, from `random`.
  /// NOTE: unlike a generator seeded from the clock on every call, the names come from the
  /// caller's generator (normally `world.random()`, seeded by --seed), so a headless run that
  /// names something replays to the same trace.
  static std::string GenerateName(int32_t len, cs::Random& random);

  /// True when at least one of this frame's touches is over a raycast-target UI graphic (the
  /// UiSystem's test, on the latest layout), testing them earliest-down first and stopping at
  /// the first hit. This frame's touches: every held finger, and the primary touch if it lifted
  /// this frame (at the point where it lifted). False with no touches, and in a world without a
  /// UiSystem (no UI: nothing to be over).
  static bool CheckTouchUI(cs::World& world);
};

}  // namespace curveshot
