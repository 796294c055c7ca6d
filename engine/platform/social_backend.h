#pragma once
// SocialBackend: what the game needs of a social SDK, so that a vendor's SDK can be slotted in
// on a phone without touching the game. The desktop uses LocalSocialBackend.
//
//   backend.Initialize();                                   // every argument left empty
//   backend.Initialize({.onInitialized = [] { /* ready */ }});
//
// Contract
// - One initialise call; every argument is optional and may be left empty.
// - `onInitialized` runs once initialisation has finished; `onGameCovered` runs with false
//   when the SDK's own screens (log-in, sharing) cover the game and with true when the game
//   shows again, so the game can pause under them. Either may be empty.
// - `storedLoginResponse` is a log-in response the app kept from an earlier run; empty = none.
// - Main thread only. The SDK's own errors are its business: nothing is returned to check.

#include <functional>
#include <string>

namespace cs {

struct SocialInitArgs {
  /// Called once initialisation has finished. [Default: none]
  std::function<void()> onInitialized;
  /// Called with false when the SDK's screens cover the game, with true when it shows again.
  /// [Default: none]
  std::function<void(bool gameShown)> onGameCovered;
  /// A log-in response kept from an earlier run. [Default: "" = none]
  std::string storedLoginResponse;
};

class SocialBackend {
 public:
  virtual ~SocialBackend() = default;

  /// Initialises the SDK; see the contract above.
  void Initialize(const SocialInitArgs& args = {}) { DoInitialize(args); }

 protected:
  // Default arguments do not mix with virtual calls, so the public call is not virtual.
  virtual void DoInitialize(const SocialInitArgs& args) = 0;
};

}  // namespace cs
