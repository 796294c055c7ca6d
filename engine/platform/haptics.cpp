#include "engine/platform/haptics.h"

#include <SDL.h>

#include <cmath>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace cs {
namespace {

#ifdef __EMSCRIPTEN__
// SDL has no haptic driver in a browser; the page's own vibration is the phone's vibrator. A
// browser without one (a desktop's, Safari) has no navigator.vibrate. Before the page's first
// touch a browser refuses to vibrate, with an error line on the console for each try, so a page
// never touched (a scripted run) does not ask.
// clang-format off
EM_JS(void, VibratePage, (int milliseconds), {
  if (typeof navigator.vibrate !== "function") return;
  if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
  navigator.vibrate(milliseconds);
});
// clang-format on
#endif

}  // namespace

Haptics::Haptics(bool useDevice) : useDevice_(useDevice) {
  if (!useDevice || SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
  subsystem_ = true;
  for (int i = 0; i < SDL_NumHaptics() && !device_; ++i) {
    SDL_Haptic* h = SDL_HapticOpen(i);
    if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
      device_ = h;
    } else if (h) {
      SDL_HapticClose(h);
    }
  }
}

Haptics::~Haptics() {
  if (device_) SDL_HapticClose(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void Haptics::Vibrate() {
  if (!enabled_) return;
  ++vibrationCount_;
  const auto milliseconds = static_cast<Uint32>(std::lround(kRumbleSeconds * 1000.0f));
  // A rumble that fails (a gamepad unplugged since) is not worth a line: the vibration is a
  // nicety and the game goes on the same.
  if (device_) SDL_HapticRumblePlay(device_, kRumbleStrength, milliseconds);
#ifdef __EMSCRIPTEN__
  if (useDevice_) VibratePage(static_cast<int>(milliseconds));
#endif
  if (onVibrate) onVibrate();
}

}  // namespace cs
