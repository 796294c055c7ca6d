// The analytics system: a deterministic frame waits at its render phase for the continuations of
// the checks it started, shutdown never hangs on a check, and every event reaches the back end
// and the observer once, in one order.
#include "engine/platform/analytics_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/local_analytics_backend.h"
#include "tests/engine/temp_folder.h"

namespace cs {
namespace {

using std::chrono::milliseconds;

// Runs a callback at each phase, to see where in the frame things happen.
class PhaseProbe final : public WorldSystem {
 public:
  std::function<void(FramePhase)> onPhase;
  void OnPhase(World&, FramePhase phase) override {
    if (onPhase) onPhase(phase);
  }
};

std::unique_ptr<AnalyticsSystem> MakeSystem(const std::string& dir, bool deterministic,
                                            milliseconds latency = milliseconds(0)) {
  LocalAnalyticsConfig config;
  config.dataDir = dir;
  config.checkLatency = latency;
  return std::make_unique<AnalyticsSystem>(std::make_unique<LocalAnalyticsBackend>(config),
                                           deterministic);
}

// The continuation must run while the main thread stands in the analytics system's render
// phase: after everything earlier in the frame, before everything after it. A check answered at
// once is held back until then (the physics phase gives it ample chance to run early, and it
// must not take it); a slow one is waited for.
TEST(AnalyticsSystem, ADeterministicFrameRunsItsChecksContinuationsInItsRenderPhase) {
  for (const milliseconds latency : {milliseconds(0), milliseconds(30)}) {
    SCOPED_TRACE(latency.count());
    test::TempFolder folder;
    World world;
    PhaseProbe& before = world.AddSystem(std::make_unique<PhaseProbe>());
    AnalyticsSystem& analytics = world.AddSystem(MakeSystem(folder.dir(), true, latency));
    PhaseProbe& after = world.AddSystem(std::make_unique<PhaseProbe>());
    // The worker is up and idle before the frame, so an instant answer really is instant.
    std::promise<void> warm;
    analytics.backend().CheckAndFixDependenciesAsync([&](DependencyStatus) { warm.set_value(); });
    world.RunFrame(Time::kFixedDelta);
    warm.get_future().get();

    enum Marker { kNone, kTweens, kPhysics, kLaterRender };
    std::mutex mutex;
    std::condition_variable ranChanged;
    bool ran = false;
    int seen = kNone;
    std::thread::id ranOn;
    int marker = kNone;  // where the main thread is in the frame
    bool started = false;
    bool ranBeforeRender = false;
    before.onPhase = [&](FramePhase phase) {
      if (phase == FramePhase::kTweens) {
        {
          std::lock_guard lock(mutex);
          marker = kTweens;
        }
        if (!std::exchange(started, true))
          analytics.backend().CheckAndFixDependenciesAsync([&](DependencyStatus) {
            std::lock_guard lock(mutex);
            ran = true;
            seen = marker;
            ranOn = std::this_thread::get_id();
            ranChanged.notify_all();
          });
      }
      if (phase == FramePhase::kPhysics) {
        std::unique_lock lock(mutex);
        if (latency.count() == 0)
          ranBeforeRender = ranChanged.wait_for(lock, milliseconds(200), [&] { return ran; });
        marker = kPhysics;
      }
    };
    after.onPhase = [&](FramePhase phase) {
      std::lock_guard lock(mutex);
      if (phase == FramePhase::kRender) marker = kLaterRender;
    };

    world.RunFrame(Time::kFixedDelta);
    std::lock_guard lock(mutex);
    EXPECT_FALSE(ranBeforeRender) << "an answered check waits for the render phase";
    EXPECT_TRUE(ran) << "the frame does not end before its check's continuation has run";
    EXPECT_EQ(seen, kPhysics) << "ran after the physics phase and before the later render system";
    EXPECT_NE(ranOn, std::this_thread::get_id()) << "still on the worker thread";
  }
}

// A vendor's back end may answer at once, on the thread that asked.
class InlineBackend final : public AnalyticsBackend {
 public:
  using AnalyticsBackend::LogEvent;
  void CheckAndFixDependenciesAsync(DependencyContinuation continuation) override {
    continuation(DependencyStatus::UnavailableMissing);
  }
  AnalyticsInstance& DefaultInstance() override { std::abort(); }
  std::string_view LevelStartEventName() const override { return "start"; }
  std::string_view LevelEndEventName() const override { return "end"; }
  void LogEvent(std::string_view, std::span<const AnalyticsParam>) override {}
  void Shutdown() override {}
};

TEST(AnalyticsSystem, AnInlineAnswerRunsAtOnceEvenWhenDeterministic) {
  World world;
  AnalyticsSystem& analytics =
      world.AddSystem(std::make_unique<AnalyticsSystem>(std::make_unique<InlineBackend>(), true));
  DependencyStatus got = DependencyStatus::Available;
  analytics.backend().CheckAndFixDependenciesAsync([&](DependencyStatus s) { got = s; });
  EXPECT_EQ(got, DependencyStatus::UnavailableMissing) << "not held: nobody else could open";
  world.RunFrame(Time::kFixedDelta);  // nothing left to wait for
}

TEST(AnalyticsSystem, TearingTheWorldDownNeverWaitsForACheckAndAbandonsIt) {
  struct Case {
    const char* name;
    bool deterministic;
    milliseconds latency;
    bool runFrame;
  };
  const Case cases[] = {
      {"answered but held at the gate", true, milliseconds(0), false},
      {"still checking, deterministic", true, std::chrono::hours(1), false},
      {"still checking, free-running frames", false, std::chrono::hours(1), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder folder;
    auto world = std::make_unique<World>();
    AnalyticsSystem& analytics =
        world->AddSystem(MakeSystem(folder.dir(), c.deterministic, c.latency));
    auto owned = std::make_shared<int>(0);
    std::atomic<bool> ran{false};
    analytics.backend().CheckAndFixDependenciesAsync(
        [&ran, owned](DependencyStatus) { ran = true; });
    if (c.runFrame) world->RunFrame(Time::kFixedDelta);  // does not wait
    world.reset();
    EXPECT_FALSE(ran);
    EXPECT_EQ(owned.use_count(), 1) << "the abandoned continuation was destroyed";
  }
}

TEST(AnalyticsSystem, EventsFromManyThreadsReachTheFileAndTheObserverOnceInOneOrder) {
  test::TempFolder folder;
  World world;
  AnalyticsSystem& analytics = world.AddSystem(MakeSystem(folder.dir(), false));
  std::mutex mutex;
  std::vector<std::string> observed;
  analytics.onEvent = [&](std::string_view event, std::span<const AnalyticsParam> params) {
    std::lock_guard lock(mutex);
    ASSERT_EQ(event, "tap");
    ASSERT_EQ(params.size(), 1u);
    observed.emplace_back(params[0].second);
  };
  constexpr int kThreads = 4, kEach = 20;
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&analytics, t] {
        for (int i = 0; i < kEach; ++i) {
          const std::string n = std::to_string(t * 100 + i);
          analytics.backend().LogEvent("tap", {{"n", n}});
        }
      });
  }
  std::vector<std::string> written;
  std::ifstream in(folder.dir() + "/analytics.jsonl");
  for (std::string line; std::getline(in, line);)
    written.push_back(nlohmann::json::parse(line)["params"]["n"]);
  EXPECT_EQ(written.size(), static_cast<size_t>(kThreads * kEach));
  EXPECT_EQ(written, observed);
}

}  // namespace
}  // namespace cs
