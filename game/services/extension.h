#pragma once
// Extension: small general-purpose operations — an outline circle for the authoring overlay,
// an in-place shuffle, and parsing an enumeration member from its name.
//
// - Enumerations are those with names for template files: a `cs::EnumTraits<T>::kEntries`
//   table (engine/core/field.h; the game's own are in game/flow/enums/enums.h). Names are
//   matched exactly and case-sensitively; a number is never a name ("0" is not NORMAL).
// - Shuffle draws from the caller's generator (normally `world.random()`), so a seeded run
//   replays to the same order.

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/field.h"
#include "engine/core/math.h"
#include "engine/core/random.h"

namespace cs {
class Transform;
}  // namespace cs

namespace curveshot {

/// An enumeration with a table of member names.
template <class T>
concept NamedEnum = std::is_enum_v<T> && requires {
  cs::EnumTraits<T>::kEntries;
};

class Extension {
 public:
  Extension() = delete;

  /// Segments of the outline that DrawGizmosCircle draws.
  static constexpr int kCircleSegments = 100;

  /// Queues a closed outline circle for this frame's authoring overlay (cs::GizmoLines::Shared,
  /// engine/render/gizmo_lines.h; not visible in play, and headless runs never show it): 100
  /// segments P(i) → P(i + 1), P(k) = offset + (rangle·cos(2πk/100), 0, rangle·sin(2πk/100)),
  /// all in `color`. The circle lies in the horizontal plane at the height of `offset`, radius
  /// `rangle` [Units: m]; the last segment ends exactly at P(0). `trans` is not used (may be
  /// null): `offset` is already a world point.
  static void DrawGizmosCircle(const cs::Transform* trans, cs::Vec3 offset, float rangle,
                               cs::Color color);

  /// Fisher–Yates in place: for i = 0 … n − 2, swap element i with element j drawn uniformly
  /// from [i, n). Lists of 0 or 1 element are left as they are (and draw nothing).
  template <class T>
  static void Shuffle(std::vector<T>& ts, cs::Random& random) {
    assert(ts.size() <= static_cast<size_t>(INT32_MAX) && "a list too long for the int range");
    const int32_t n = static_cast<int32_t>(ts.size());
    for (int32_t i = 0; i + 1 < n; ++i) {
      const int32_t j = random.Range(i, n);
      std::iter_swap(ts.begin() + i, ts.begin() + j);  // iter_swap: vector<bool> works too
    }
  }

  /// `returnValue` := the member with value 0 (the default); then, if `valueToParse` is exactly
  /// the name of a member of T, that member is stored and the result is true; otherwise false.
  /// `theEnum` is not used (it names T at the call site, as in `TryParse(EEnemy{}, text, out)`).
  template <NamedEnum T>
  static bool TryParse(T theEnum, std::string_view valueToParse, T& returnValue) {
    (void)theEnum;
    returnValue = static_cast<T>(0);
    int32_t value = 0;
    if (!cs::EnumValue(cs::EnumTraits<T>::kEntries, valueToParse, value)) return false;
    returnValue = static_cast<T>(value);
    return true;
  }

  /// TryParse with a reason: on failure `error` names the text and lists the valid names, e.g.
  /// `"normal" is not a name of this enumeration; expected one of: NORMAL, BOSS (names are
  /// case-sensitive)`. `out` := the member with value 0 first; `error` is cleared on success.
  template <NamedEnum T>
  static bool ParseEnum(std::string_view text, T& out, std::string& error) {
    if (TryParse(T{}, text, out)) {
      error.clear();
      return true;
    }
    error = UnknownNameMessage(cs::EnumTraits<T>::kEntries, text);
    return false;
  }

 private:
  static std::string UnknownNameMessage(std::span<const cs::EnumEntry> entries,
                                        std::string_view text);
};

}  // namespace curveshot
