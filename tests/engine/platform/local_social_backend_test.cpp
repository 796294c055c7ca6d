// The local social back end: offline, one info line on initialise, arguments all optional.
#include "engine/platform/local_social_backend.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/social_system.h"

namespace cs {
namespace {

TEST(LocalSocialBackend, InitialisesOnceWithOneInfoLineAndCallsOnlyWhatWasGiven) {
  LogCapture capture;
  World world;
  SocialSystem& social =
      world.AddSystem(std::make_unique<SocialSystem>(std::make_unique<LocalSocialBackend>()));
  ASSERT_EQ(SocialSystem::Of(world), &social);
  // The cast is valid because the system was built with a LocalSocialBackend just above.
  auto& local = static_cast<LocalSocialBackend&>(social.backend());
  EXPECT_FALSE(local.initialized());

  social.backend().Initialize();  // every argument empty
  EXPECT_TRUE(local.initialized());
  int completions = 0, covers = 0;
  // The second call finds the back end already initialised, yet its completion must still run, so
  // a caller waiting on it is not left hanging.
  social.backend().Initialize({.onInitialized = [&] { ++completions; },
                               .onGameCovered = [&](bool) { ++covers; },
                               .storedLoginResponse = "kept from last time"});
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(covers, 0) << "the local back end has no screens to cover the game with";
  // Compares the whole captured log, so two Initialize calls must leave exactly one line between
  // them, and any other message fails the test too.
  EXPECT_EQ(
      capture.lines(),
      (std::vector<LogLine>{{LogLevel::kInfo, "Social: initialised (local back end, offline)"}}));
}

}  // namespace
}  // namespace cs
