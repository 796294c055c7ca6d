/*
 * Completes social start-up synchronously, with no work to wait for.
 */
#include "engine/platform/local_social_backend.h"

#include "engine/core/log.h"

namespace cs {

void LocalSocialBackend::DoInitialize(const SocialInitArgs& args) {
  if (!initialized_) {
    initialized_ = true;
    log::Info("Social: initialised (local back end, offline)");
  }
  // Outside the guard, so repeat calls are answered too; an empty callback is skipped.
  if (args.onInitialized) args.onInitialized();
}

}  // namespace cs
