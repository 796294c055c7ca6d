// The analytics and social hooks: one start event when the back end's check succeeds (an error
// line naming the status when it does not), one end event at quit either way, and the social
// back end initialised once with nothing passed.
#include "game/services/tellwick_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/analytics_system.h"
#include "engine/platform/local_analytics_backend.h"
#include "engine/platform/local_social_backend.h"
#include "engine/platform/social_system.h"
#include "game/services/palvane_manager.h"
#include "tests/engine/temp_folder.h"

namespace curveshot::test {
namespace {

// Runs the analytics and social components in a world with local back ends and records the events
// that the analytics system reports. ServicesRig fixes the answer of the dependency check up
// front; the first frame lets that check finish, further frames show that nothing repeats, and the
// quit hooks bring out the end event. The recorded list is shared by the analytics worker and the
// test thread, so it is written and copied under one mutex. The last test runs the same components
// with no back ends and expects a silent log.
struct Event {
  std::string name;
  std::vector<std::pair<std::string, std::string>> params;
  // Compares the name and then the parameters in order, so EXPECT_EQ on two event lists checks
  // their sequence as well as their contents.
  bool operator==(const Event&) const = default;
};

// The Services object of the game scene, with both back ends in a deterministic world.
struct ServicesRig {
  explicit ServicesRig(cs::DependencyStatus answer) {
    cs::LocalAnalyticsConfig config;
    config.dataDir = folder.dir();
    config.answer = answer;
    auto local = std::make_unique<cs::LocalAnalyticsBackend>(config);
    // Taken before the move below gives the back end to the AnalyticsSystem; the pointer stays
    // usable as long as the world keeps that system.
    backend = local.get();
    analytics = &world.AddSystem(
        std::make_unique<cs::AnalyticsSystem>(std::move(local), /*deterministic=*/true));
    // Set before the Services object exists, so no event can be sent before the recorder listens.
    // Name and parameters arrive as views, which own nothing, so they are copied into strings that
    // outlast the call.
    analytics->onEvent = [this](std::string_view event, std::span<const cs::AnalyticsParam> ps) {
      std::lock_guard lock(mutex);
      Event& e = events.emplace_back(Event{std::string(event), {}});
      for (const auto& [k, v] : ps)
        e.params.emplace_back(k, v);
    };
    social = &world.AddSystem(
        std::make_unique<cs::SocialSystem>(std::make_unique<cs::LocalSocialBackend>()));
    cs::SceneObject* services = world.CreateObject("Services");
    services->AddComponent<TellwickManager>();
    services->AddComponent<PalvaneManager>();
  }
  // Returns a copy made under the lock, so a caller compares a fixed list even if the worker adds
  // an event meanwhile.
  std::vector<Event> Events() {
    std::lock_guard lock(mutex);
    return events;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      world.RunFrame(cs::Time::kFixedDelta);
  }

  // Members are destroyed in reverse order: the world goes first, with the system whose callback
  // uses `events` and `mutex`, and the folder goes last.
  cs::test::TempFolder folder;
  std::mutex mutex;  // the start event arrives on the analytics worker thread
  std::vector<Event> events;
  cs::World world;
  cs::LocalAnalyticsBackend* backend = nullptr;
  cs::AnalyticsSystem* analytics = nullptr;
  cs::SocialSystem* social = nullptr;
};

size_t CountErrors(const cs::LogCapture& capture) {
  // One local list supplies both ends of the range, which must come from the same container.
  const auto lines = capture.lines();
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [](const cs::LogLine& l) {
    return l.level == cs::LogLevel::kError;
  }));
}

TEST(TellwickManager, SendsTheStartOnlyWhenAvailableAndTheEndAtQuitEitherWay) {
  const Event start{"level_start", {{"Start", "Start_Value"}}};
  const Event end{"level_end", {{"End", "End_Value"}}};
  struct Case {
    cs::DependencyStatus answer;
    std::vector<Event> atStart;
    const char* error;  // nullptr: none
  };
  const Case cases[] = {
      {cs::DependencyStatus::Available, {start}, nullptr},
      {cs::DependencyStatus::UnavailableOther,
       {},
       "Could not resolve all Tellwick dependencies: UnavailableOther"},
      {cs::DependencyStatus::UnavailablePermission,
       {},
       "Could not resolve all Tellwick dependencies: UnavailablePermission"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(cs::DependencyStatusName(c.answer));
    cs::LogCapture capture;
    ServicesRig rig(c.answer);
    // The deterministic world has waited for the check by the end of the first frame.
    rig.Frames(1);
    EXPECT_EQ(rig.Events(), c.atStart);
    rig.Frames(30);
    EXPECT_EQ(rig.Events(), c.atStart) << "one check per run";
    EXPECT_EQ(rig.backend->initialized(), c.error == nullptr)
        << "the default instance is fetched only when available";
    if (c.error) {
      EXPECT_EQ(CountErrors(capture), 1u);
      EXPECT_TRUE(capture.Contains(cs::LogLevel::kError, c.error));
      // The expected text with a space added must be absent, which rules out a line that carries
      // on with details after the status name.
      EXPECT_FALSE(capture.Contains(cs::LogLevel::kError, std::string(c.error) + ' '))
          << "exactly the status name follows";
    } else {
      EXPECT_EQ(CountErrors(capture), 0u);
    }

    // The hooks run twice but may add only one end event. With the check available the list ends
    // as {start, end}; with either unavailable status it goes from {} to {end}.
    rig.world.RunQuitHooks();
    rig.world.RunQuitHooks();
    std::vector<Event> all = c.atStart;
    all.push_back(end);
    EXPECT_EQ(rig.Events(), all);
  }
}

TEST(PalvaneManager, InitialisesTheSocialBackEndOnceOnItsFirstFrame) {
  cs::LogCapture capture;
  ServicesRig rig(cs::DependencyStatus::Available);
  // The cast is valid only because the rig installed a LocalSocialBackend; with another back end
  // in its place the behaviour would be undefined.
  auto& social = static_cast<cs::LocalSocialBackend&>(rig.social->backend());
  EXPECT_FALSE(social.initialized()) << "not at creation";
  // Five frames instead of one, so that the single log line counted below also shows that later
  // frames do not initialise again.
  rig.Frames(5);
  EXPECT_TRUE(social.initialized());
  const auto lines = capture.lines();
  // Whole lines are compared, so both the level and the exact text have to match.
  EXPECT_EQ(
      std::count(lines.begin(), lines.end(),
                 cs::LogLine{cs::LogLevel::kInfo, "Social: initialised (local back end, offline)"}),
      1);
}

TEST(TellwickManager, BothHooksDoNothingWithoutTheirBackEnds) {
  cs::LogCapture capture;
  cs::World world;
  cs::SceneObject* services = world.CreateObject("Services");
  services->AddComponent<TellwickManager>();
  services->AddComponent<PalvaneManager>();
  for (int i = 0; i < 3; ++i)
    world.RunFrame(cs::Time::kFixedDelta);
  world.RunQuitHooks();
  // The log must be empty at every level, so a missing back end is passed over without even a
  // warning.
  EXPECT_TRUE(capture.lines().empty());
}

}  // namespace
}  // namespace curveshot::test
