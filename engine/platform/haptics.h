#pragma once
// Haptics: the vibration switch and the plain vibration the game asks for (an enemy dying).
//
// Setup and access:
//   auto& haptics = world.AddSystem(std::make_unique<Haptics>());
//   haptics.onVibrate = [&] { /* write a trace line */ };
//   if (Haptics* h = Haptics::Of(world())) h->Vibrate();
//
// Contract:
// - One on/off switch, on by default. While it is off, Vibrate does nothing at all: no rumble,
//   no onVibrate call, no count.
// - A vibration is a short rumble on the first SDL haptic device that can rumble (a phone's
//   vibrator, a gamepad), and a call of `onVibrate` — on a desktop with no device that call is
//   all there is, and the program turns it into a trace event. No device is normal and logs
//   nothing (traces stay the same from machine to machine).
// - In a browser (the web build) the rumble is the page's navigator.vibrate, for the same
//   length; a browser without it, or a page not touched yet (browsers refuse it then), is like
//   no device. `useDevice` false leaves the page alone too.
// - Main thread only.

#include <cstdint>
#include <functional>

#include "engine/core/world.h"

struct _SDL_Haptic;
typedef struct _SDL_Haptic SDL_Haptic;

namespace cs {

class Haptics final : public WorldSystem {
 public:
  /// [Units: s] length of one vibration's rumble.
  static constexpr float kRumbleSeconds = 0.06f;
  /// [Limit: 0..1] strength of the rumble.
  static constexpr float kRumbleStrength = 0.75f;

  /// `useDevice` false skips SDL's haptic subsystem and the page's vibration entirely (tests,
  /// headless runs).
  explicit Haptics(bool useDevice = true);
  ~Haptics() override;
  Haptics(const Haptics&) = delete;
  Haptics& operator=(const Haptics&) = delete;

  static Haptics* Of(World& world) { return world.GetSystem<Haptics>(); }

  /// The global vibration switch. [Default: on]
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

  /// One plain vibration, if the switch is on.
  void Vibrate();

  /// Called once per vibration that happens (switch on), after the rumble was started.
  std::function<void()> onVibrate;

  /// Vibrations that happened so far.
  int64_t vibrationCount() const { return vibrationCount_; }
  /// True when a rumbling device was found.
  bool hasDevice() const { return device_ != nullptr; }

  void OnPhase(World&, FramePhase) override {}

 private:
  SDL_Haptic* device_ = nullptr;
  bool useDevice_ = true;
  bool subsystem_ = false;
  bool enabled_ = true;
  int64_t vibrationCount_ = 0;
};

}  // namespace cs
