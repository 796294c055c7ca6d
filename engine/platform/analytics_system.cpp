#include "engine/platform/analytics_system.h"

#include <cassert>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace cs {

// Where a check's continuation waits for the main thread in a deterministic run. Counts every
// check whose continuation has neither finished nor been abandoned.
class AnalyticsSystem::Gate {
 public:
  explicit Gate(bool holds) : holds_(holds) {}

  void Enter() {
    std::lock_guard lock(mutex_);
    ++inFlight_;
  }
  void Leave() {
    std::lock_guard lock(mutex_);
    --inFlight_;
    changed_.notify_all();
  }

  /// On the continuation's thread: false when the continuation is to be abandoned. `mayHold`
  /// false lets it through at once (it runs on the thread that would have to open the gate).
  bool AwaitOpen(bool mayHold) {
    std::unique_lock lock(mutex_);
    if (holds_ && mayHold) changed_.wait(lock, [this] { return open_ || closed_; });
    return !closed_;
  }

  /// On the main thread: lets the held continuations run and waits until none is left.
  void RunHeld() {
    std::unique_lock lock(mutex_);
    if (closed_ || inFlight_ == 0) return;
    open_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return inFlight_ == 0 || closed_; });
    open_ = false;
  }

  /// For good: every continuation still waiting, or yet to come, is abandoned.
  void Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }

 private:
  const bool holds_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int inFlight_ = 0;
  bool open_ = false;
  bool closed_ = false;
};

// The back end as the game sees it: forwards everything to the owned one, passes each check's
// continuation through the gate and shows each event to the observer.
class AnalyticsSystem::GatedBackend final : public AnalyticsBackend {
 public:
  GatedBackend(AnalyticsBackend& inner, std::shared_ptr<Gate> gate, const EventObserver& observer)
      : inner_(inner), gate_(std::move(gate)), observer_(observer) {}

  using AnalyticsBackend::LogEvent;

  void CheckAndFixDependenciesAsync(DependencyContinuation continuation) override {
    auto ticket = std::make_shared<Ticket>(gate_, std::move(continuation));
    inner_.CheckAndFixDependenciesAsync([ticket](DependencyStatus status) { ticket->Run(status); });
  }

  void AnswerPendingChecks() override { inner_.AnswerPendingChecks(); }
  AnalyticsInstance& DefaultInstance() override { return inner_.DefaultInstance(); }
  std::string_view LevelStartEventName() const override { return inner_.LevelStartEventName(); }
  std::string_view LevelEndEventName() const override { return inner_.LevelEndEventName(); }

  void LogEvent(std::string_view event, std::span<const AnalyticsParam> params) override {
    std::lock_guard lock(eventMutex_);
    inner_.LogEvent(event, params);
    if (observer_) observer_(event, params);
  }

  void Shutdown() override {
    // Close first: the back end's worker may be held at the gate, and would never let go.
    gate_->Close();
    inner_.Shutdown();
  }

 private:
  // One check's continuation on its way through the gate. It leaves the gate exactly once:
  // after running, or when destroyed unrun (a back end that abandons the check drops it).
  class Ticket {
   public:
    Ticket(std::shared_ptr<Gate> gate, DependencyContinuation continuation)
        : gate_(std::move(gate)),
          continuation_(std::move(continuation)),
          caller_(std::this_thread::get_id()) {
      gate_->Enter();
    }
    ~Ticket() { Finish(); }
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;

    void Run(DependencyStatus status) {
      // A back end that answers inline, on the thread that asked, is deterministic already;
      // holding it there would wait for ourselves.
      const bool mayHold = std::this_thread::get_id() != caller_;
      if (gate_->AwaitOpen(mayHold) && continuation_) continuation_(status);
      Finish();
    }

   private:
    void Finish() {
      if (finished_) return;
      finished_ = true;
      // What the continuation captured goes before the main thread hears it is done.
      continuation_ = nullptr;
      gate_->Leave();
    }

    std::shared_ptr<Gate> gate_;
    DependencyContinuation continuation_;
    std::thread::id caller_;
    bool finished_ = false;
  };

  AnalyticsBackend& inner_;
  std::shared_ptr<Gate> gate_;
  const EventObserver& observer_;
  std::mutex eventMutex_;  // one event at a time, to the back end and the observer alike
};

AnalyticsSystem::AnalyticsSystem(std::unique_ptr<AnalyticsBackend> backend, bool deterministic)
    : owned_(std::move(backend)),
      gate_(std::make_shared<Gate>(deterministic)),
      deterministic_(deterministic) {
  assert(owned_ && "AnalyticsSystem needs a back end — pass a LocalAnalyticsBackend on desktop");
  gated_ = std::make_unique<GatedBackend>(*owned_, gate_, onEvent);
}

AnalyticsSystem::~AnalyticsSystem() {
  gated_->Shutdown();
}

AnalyticsBackend& AnalyticsSystem::backend() {
  return *gated_;
}

void AnalyticsSystem::OnPhase(World&, FramePhase phase) {
  if (!deterministic_ || phase != FramePhase::kRender) return;
  // Without threads the answers would come from the page's event loop, which cannot run while
  // the gate waits for them.
  owned_->AnswerPendingChecks();
  gate_->RunHeld();
}

void AnalyticsSystem::OnShutdown(World&) {
  gated_->Shutdown();
}

}  // namespace cs
