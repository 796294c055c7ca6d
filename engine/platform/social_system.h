#pragma once
// SocialSystem: the world's social back end, owned for the world's lifetime.
//
//   world.AddSystem(std::make_unique<SocialSystem>(std::make_unique<LocalSocialBackend>()));
//   if (SocialSystem* s = SocialSystem::Of(world())) s->backend().Initialize();
//
// Main thread only. It runs nothing per frame.

#include <cassert>
#include <memory>
#include <utility>

#include "engine/core/world.h"
#include "engine/platform/social_backend.h"

namespace cs {

class SocialSystem final : public WorldSystem {
 public:
  explicit SocialSystem(std::unique_ptr<SocialBackend> backend) : backend_(std::move(backend)) {
    assert(backend_ && "SocialSystem needs a back end — pass a LocalSocialBackend on desktop");
  }

  static SocialSystem* Of(World& world) { return world.GetSystem<SocialSystem>(); }

  SocialBackend& backend() { return *backend_; }

  void OnPhase(World&, FramePhase) override {}

 private:
  std::unique_ptr<SocialBackend> backend_;
};

}  // namespace cs
