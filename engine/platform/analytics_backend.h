#pragma once
// AnalyticsBackend: what the game needs of an analytics package, so that a vendor's SDK can be
// slotted in on a phone without touching the game. The desktop uses LocalAnalyticsBackend.
//
//   backend.CheckAndFixDependenciesAsync([&backend](DependencyStatus status) {
//     if (status != DependencyStatus::Available) return;
//     backend.DefaultInstance();
//     backend.LogEvent(backend.LevelStartEventName(), {{"Start", "Start_Value"}});
//   });
//
// Contract
// - The dependency check is asynchronous: the call returns at once and the continuation runs
//   later, exactly once, on a thread of the back end's choosing (usually not the caller's).
//   It must therefore touch nothing but thread-safe things: this back end and the log.
// - A check still in flight when the back end shuts down is abandoned: its continuation is
//   destroyed without being called.
// - DefaultInstance, LogEvent and the event names may be called from any thread, before,
//   during or after a check, and from the application-quit hooks.
// - LogEvent reports its own failures (through the log); callers do not check results.

#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>

#include "engine/core/trace.h"

namespace cs {

/// How a dependency check ended. 0 means the back end can be used; the rest say why not.
enum class DependencyStatus : int {
  Available = 0,              ///< everything the back end needs is there
  UnavailableDisabled,        ///< a needed service is switched off on the device
  UnavailableInvalid,         ///< a needed service is installed but broken
  UnavailableMissing,         ///< a needed service is not installed
  UnavailablePermission,      ///< the app lacks a permission the back end needs
  UnavailableUpdateRequired,  ///< a needed service is too old and must be updated
  UnavailableUpdating,        ///< a needed service is being updated right now
  UnavailableOther,           ///< any other reason
};

/// The enumerator's own name ("Available", "UnavailableOther"…); "Unknown" for other values.
std::string_view DependencyStatusName(DependencyStatus status);

/// The back end's default instance. The game only needs it to exist: fetching it is what
/// initialises the back end.
class AnalyticsInstance {
 public:
  virtual ~AnalyticsInstance() = default;
  /// A name for logs and tests.
  virtual std::string_view name() const = 0;
};

class AnalyticsBackend {
 public:
  /// Runs once with the check's result; see the contract above for the thread it runs on.
  using DependencyContinuation = std::function<void(DependencyStatus)>;

  virtual ~AnalyticsBackend() = default;

  /// Starts checking (and, where the back end can, fixing) its dependencies.
  virtual void CheckAndFixDependenciesAsync(DependencyContinuation continuation) = 0;

  /// A back end without threads (the browser's) answers the checks it has pending now, on the
  /// calling thread, instead of from a later turn of the page's event loop: a deterministic
  /// run has their answers land at a fixed point of the frame. Others do nothing.
  virtual void AnswerPendingChecks() {}

  /// The default instance, created and initialised by the first call. Any thread.
  virtual AnalyticsInstance& DefaultInstance() = 0;

  /// The back end's predefined names of the level-start and level-end events.
  virtual std::string_view LevelStartEventName() const = 0;
  virtual std::string_view LevelEndEventName() const = 0;

  /// Logs one event with its parameters (name, text value), which keep their order. Any thread.
  virtual void LogEvent(std::string_view event, std::span<const AnalyticsParam> params) = 0;
  void LogEvent(std::string_view event, std::initializer_list<AnalyticsParam> params) {
    LogEvent(event, std::span<const AnalyticsParam>(params.begin(), params.size()));
  }

  /// Stops the back end's threads: checks in flight are abandoned, and once this returns no
  /// continuation is running or will start. Events may still be logged afterwards. Idempotent.
  /// NOTE: never call it from a continuation; the back end would wait for itself.
  virtual void Shutdown() = 0;
};

}  // namespace cs
