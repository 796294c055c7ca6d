#pragma once
// AnalyticsSystem: the world's analytics back end. It owns the back end, hands every event to
// an observer (the program writes it to the trace) and keeps fixed-clock runs deterministic.
//
// Setup and access:
//   auto& analytics = world.AddSystem(std::make_unique<AnalyticsSystem>(
//       std::make_unique<LocalAnalyticsBackend>(config), /*deterministic=*/true));
//   analytics.onEvent = [&](std::string_view event, std::span<const AnalyticsParam> params) {
//     trace.Analytics(event, params);
//   };
//   if (AnalyticsSystem* a = AnalyticsSystem::Of(world())) a->backend().LogEvent(...);
//
// Contract
// - `backend()` is what the game talks to: the owned back end behind a thin layer that sees
//   every check and every event. It keeps the back end's whole contract (any thread, quit hooks).
// - `onEvent` is called once per logged event, on the thread that logged it, right after the
//   back end took the event. Events from different threads reach it one at a time, in the
//   order the back end received them. Set it before the first frame: it is read unguarded.
// - Determinism (`deterministic` true; the program sets it for fixed-clock runs). The trace
//   must be byte-identical for the same script and seed, but a worker thread finishing at a
//   random moment would stamp its lines with whatever frame the main thread had reached, and
//   interleave them with the main thread's lines at random. So:
//     * the continuation of a check started through `backend()` is held on its worker thread,
//       even after the check has completed, until the render phase of the frame (the last
//       phase; headless runs run it too);
//     * there this system releases it and the main thread waits until it has finished, along
//       with any continuation started meanwhile (from inside one, say).
//   Every line a continuation writes is therefore stamped with the frame in which its check
//   was started, and lands after all the main thread wrote before that frame's render phase
//   and before anything it writes later. A check started between frames is waited for in the
//   render phase of the next frame. A back end that answers inline, on the thread that asked,
//   runs the continuation there and then (holding it would wait for itself).
//   NOTE: the frame waits as long as the check takes. That suits back ends whose checks always
//   complete (the local one); a vendor's check over a slow network would stall the game, so
//   phone builds run with `deterministic` false.
// - Not deterministic: nothing waits; continuations run as soon as their checks complete.
// - Shutdown (world teardown, or destruction): held continuations are abandoned, then the back
//   end shuts down (abandoning its checks in flight) and is destroyed with the system.
// - Main thread only, except for what `backend()` allows from any thread.

#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "engine/core/world.h"
#include "engine/platform/analytics_backend.h"

namespace cs {

class AnalyticsSystem final : public WorldSystem {
 public:
  using EventObserver =
      std::function<void(std::string_view event, std::span<const AnalyticsParam> params)>;

  AnalyticsSystem(std::unique_ptr<AnalyticsBackend> backend, bool deterministic);
  ~AnalyticsSystem() override;
  AnalyticsSystem(const AnalyticsSystem&) = delete;
  AnalyticsSystem& operator=(const AnalyticsSystem&) = delete;

  static AnalyticsSystem* Of(World& world) { return world.GetSystem<AnalyticsSystem>(); }

  /// The back end as the game uses it. Lives as long as the system.
  AnalyticsBackend& backend();
  bool deterministic() const { return deterministic_; }

  /// Sees every event; see the contract above.
  EventObserver onEvent;

  /// In a deterministic run's render phase: waits for the continuations of the checks started
  /// so far.
  void OnPhase(World& world, FramePhase phase) override;
  void OnShutdown(World& world) override;

 private:
  class Gate;
  class GatedBackend;

  std::unique_ptr<AnalyticsBackend> owned_;
  std::shared_ptr<Gate> gate_;
  std::unique_ptr<GatedBackend> gated_;
  bool deterministic_;
};

}  // namespace cs
