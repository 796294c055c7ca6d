#include "engine/platform/haptics.h"

#include <SDL.h>

#include <cmath>

namespace cs {

Haptics::Haptics(bool useDevice) {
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
  // A rumble that fails (a gamepad unplugged since) is not worth a line: the vibration is a
  // nicety and the game goes on the same.
  if (device_)
    SDL_HapticRumblePlay(device_, kRumbleStrength,
                         static_cast<Uint32>(std::lround(kRumbleSeconds * 1000.0f)));
  if (onVibrate) onVibrate();
}

}  // namespace cs
