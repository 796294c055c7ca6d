#pragma once
// Every key the game keeps in the persistent store, in one place, so that a new key cannot clash
// with an old one unseen.
//
// clang-format off
// | key                        | value                | missing | written                         |
// |----------------------------|----------------------|---------|---------------------------------|
// | "currentIndexLevel"        | integer: level index | 0       | at quit and going to background |
// | "haptic"                   | integer: 1 on, 0 off | 1       | at quit and going to background |
// | "sound"                    | integer: 1 on, 0 off | 1       | at quit and going to background |
// | "DataGame_"                | text: saved record   | ""      | first run, each sliding toggle  |
// | "DataToogle" + object name | integer: 1 on, 0 off | 1       | each click of a saved toggle    |
// | "reducedMotion"            | integer: 1 on, 0 off | 0       | each click of its switch        |
// clang-format on

#include <string>
#include <string_view>

namespace curveshot::saved_keys {

inline constexpr std::string_view kCurrentIndexLevel = "currentIndexLevel";
inline constexpr std::string_view kHaptic = "haptic";
inline constexpr std::string_view kSound = "sound";
inline constexpr std::string_view kDataGame = "DataGame_";
inline constexpr std::string_view kDataToogle = "DataToogle";
/// The player's "reduced motion" setting: 1 turns the impact shake and flash off.
inline constexpr std::string_view kReducedMotion = "reducedMotion";

/// The key of a saved on/off toggle: "DataToogle" and the object's name with no separator
/// ("DataToogleMusic"). Two saved toggles with the same object name share one key.
inline std::string DataToogleKey(std::string_view objectName) {
  std::string key(kDataToogle);
  key += objectName;
  return key;
}

}  // namespace curveshot::saved_keys
