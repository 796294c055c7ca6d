#pragma once
// LocalSocialBackend: the desktop's social back end. It is offline: no account, no network, no
// screens of its own.
//
// - Initialize logs one info line, "Social: initialised (local back end, offline)", then calls
//   `onInitialized` at once, on the caller's thread. `onGameCovered` is never called (nothing
//   ever covers the game), and a stored log-in response is accepted and not used.
// - A second Initialize logs nothing more; it only calls its own `onInitialized`.
// - Main thread only.

#include "engine/platform/social_backend.h"

namespace cs {

class LocalSocialBackend final : public SocialBackend {
 public:
  /// True once Initialize has been called.
  bool initialized() const { return initialized_; }

 protected:
  void DoInitialize(const SocialInitArgs& args) override;

 private:
  bool initialized_ = false;
};

}  // namespace cs
