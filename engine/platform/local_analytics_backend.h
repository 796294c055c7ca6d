#pragma once
// LocalAnalyticsBackend: the desktop's analytics back end. Nothing is sent over the network;
// events are kept on this machine, one JSON object a line, in `<dataDir>/analytics.jsonl`:
//
//   {"time":"2024-05-01T12:34:56.789Z","event":"level_start","params":{"Start":"Start_Value"}}
//
// Contract (on top of AnalyticsBackend's)
// - The dependency check runs on a worker thread that the back end owns: started by the first
//   check, joined by Shutdown or the destructor. Checks are answered one after another, each
//   after `checkLatency`, with the configured `answer`; the continuation runs on that worker.
//   If the worker cannot be started (no threads left), the check is abandoned and one error
//   line says so: "Analytics: cannot start the dependency check: <reason>".
//   In the browser build there are no threads: the checks are answered in the same order from
//   the page's event loop (a timer, so after the frame that asked), on the main thread, or all
//   at once by AnswerPendingChecks.
// - The event file is opened (created if missing) with O_APPEND on the first event and closed
//   by the destructor. Each event is one whole line, written and fsync'ed before LogEvent
//   returns, so a crash or power cut loses at most the event being written. Lines already in
//   the file are never rewritten: a new run appends to the old runs' lines.
// - A failed open, write or sync logs one error line, the first time only, naming the file and
//   the reason ("Analytics: <path>: cannot write event: <reason>"). Later events are still
//   tried (the disk may have room again) but fail silently. writeError() keeps that first
//   failure for the program, which reports it again in its exit status.
// - The event names are "level_start" and "level_end"; the default instance is "[DEFAULT]".

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#if !defined(__EMSCRIPTEN__)
#include <stop_token>
#include <thread>
#endif

#include "engine/platform/analytics_backend.h"

namespace cs {

struct LocalAnalyticsConfig {
  /// Folder of the event file; "" = the working directory. Must exist.
  std::string dataDir;
  /// What every dependency check reports. [Default: Available]
  DependencyStatus answer = DependencyStatus::Available;
  /// [Units: ms] [Limit: >= 0] How long a check takes before it answers; a vendor's check asks
  /// the device's services and takes a while, which this lets tests and experiments mimic.
  /// [Default: 0]
  std::chrono::milliseconds checkLatency{0};
};

class LocalAnalyticsBackend final : public AnalyticsBackend {
 public:
  static constexpr std::string_view kFileName = "analytics.jsonl";

  explicit LocalAnalyticsBackend(LocalAnalyticsConfig config);
  /// Shuts down (abandoning checks in flight), then closes the event file.
  ~LocalAnalyticsBackend() override;
  LocalAnalyticsBackend(const LocalAnalyticsBackend&) = delete;
  LocalAnalyticsBackend& operator=(const LocalAnalyticsBackend&) = delete;

  using AnalyticsBackend::LogEvent;

  /// After Shutdown, a new check is abandoned at once.
  void CheckAndFixDependenciesAsync(DependencyContinuation continuation) override;
#if defined(__EMSCRIPTEN__)
  void AnswerPendingChecks() override;
#endif
  AnalyticsInstance& DefaultInstance() override;
  std::string_view LevelStartEventName() const override {
    return "level_start";
  }
  std::string_view LevelEndEventName() const override {
    return "level_end";
  }
  void LogEvent(std::string_view event, std::span<const AnalyticsParam> params) override;
  void Shutdown() override;

  /// The event file's path.
  const std::string& path() const {
    return path_;
  }
  /// True once DefaultInstance has been fetched.
  bool initialized() const {
    return initialized_.load(std::memory_order_acquire);
  }
  /// True once an event could not be written whole; cheap enough to ask every frame.
  bool writeFailed() const {
    return writeFailed_.load(std::memory_order_acquire);
  }
  /// Empty, or the first failure as "<path>: cannot write event: <reason>". Any thread.
  std::string writeError() const;

 private:
  class Instance final : public AnalyticsInstance {
   public:
    std::string_view name() const override { return "[DEFAULT]"; }
  };

#if defined(__EMSCRIPTEN__)
  static void AnswerNext(void* self);
  void StartTimer();  // answers the oldest pending check after the latency
  void StopTimer();
  long timer_ = 0;  // the page's timer for the oldest pending check; 0 when none
#else
  void Work(std::stop_token stop);
#endif
  // With fileMutex_ held: opens the file if needed and appends `line` whole, synced. On
  // failure, `error` says why.
  bool Append(const std::string& line, std::string& error);

  const LocalAnalyticsConfig config_;
  const std::string path_;

  std::mutex workMutex_;
  std::condition_variable_any workReady_;
  std::deque<DependencyContinuation> pending_;  // checks not yet answered, oldest first
  bool shutDown_ = false;
#if !defined(__EMSCRIPTEN__)
  std::jthread worker_;  // started by the first check
#endif

  mutable std::mutex fileMutex_;
  int fd_ = -1;
  bool torn_ = false;       // a write stopped part-way: the next line starts with a newline
  std::string firstError_;  // set (and logged) by the first failure
  std::atomic<bool> writeFailed_{false};

  Instance instance_;
  std::atomic<bool> initialized_{false};
};

}  // namespace cs
