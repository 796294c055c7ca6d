#include "engine/platform/local_analytics_backend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "engine/core/log.h"
#include "engine/platform/data_dir_sync.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten/eventloop.h>
#endif

namespace cs {
namespace {

std::string Reason(int error) {
  return std::generic_category().message(error);
}

// "2024-05-01T12:34:56.789Z": wall-clock time in UTC, to the millisecond.
std::string UtcNow() {
  using namespace std::chrono;
  const auto now = time_point_cast<milliseconds>(system_clock::now());
  const std::time_t seconds = system_clock::to_time_t(time_point_cast<std::chrono::seconds>(now));
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  const auto millis = now.time_since_epoch().count() % 1000;
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900,
                     utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
}

std::string EventLine(std::string_view event, std::span<const AnalyticsParam> params) {
  // ordered_json keeps the keys in insertion order, so the parameters stay in the caller's order.
  nlohmann::ordered_json line;
  line["time"] = UtcNow();
  line["event"] = std::string(event);
  nlohmann::ordered_json& fields = line["params"] = nlohmann::ordered_json::object();
  for (const auto& [name, value] : params)
    fields[std::string(name)] = std::string(value);
  // Bytes that are not UTF-8 become U+FFFD rather than an exception: an event is never lost
  // over a bad character.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
}

}  // namespace

LocalAnalyticsBackend::LocalAnalyticsBackend(LocalAnalyticsConfig config)
    : config_(std::move(config)),
      path_((std::filesystem::path(config_.dataDir) / kFileName).string()) {}

LocalAnalyticsBackend::~LocalAnalyticsBackend() {
  Shutdown();
  std::lock_guard lock(fileMutex_);
  if (fd_ >= 0) ::close(fd_);
}

// ---- Dependency check --------------------------------------------------------------------------

#if defined(__EMSCRIPTEN__)

void LocalAnalyticsBackend::CheckAndFixDependenciesAsync(DependencyContinuation continuation) {
  if (shutDown_) {
    continuation = nullptr;  // abandoned, as on the desktop
    return;
  }
  pending_.push_back(std::move(continuation));
  if (timer_ == 0) StartTimer();
}

void LocalAnalyticsBackend::StartTimer() {
  timer_ =
      emscripten_set_timeout(&AnswerNext, static_cast<double>(config_.checkLatency.count()), this);
}

void LocalAnalyticsBackend::StopTimer() {
  if (timer_ != 0) emscripten_clear_timeout(timer_);
  timer_ = 0;
}

void LocalAnalyticsBackend::AnswerNext(void* self) {
  auto* backend = static_cast<LocalAnalyticsBackend*>(self);
  backend->timer_ = 0;
  if (backend->shutDown_ || backend->pending_.empty()) return;
  DependencyContinuation next = std::move(backend->pending_.front());
  backend->pending_.pop_front();
  // The next check waits its own latency after this one, as the desktop's worker does.
  if (!backend->pending_.empty()) backend->StartTimer();
  next(backend->config_.answer);
}

void LocalAnalyticsBackend::AnswerPendingChecks() {
  StopTimer();
  while (!shutDown_ && !pending_.empty()) {
    DependencyContinuation next = std::move(pending_.front());
    pending_.pop_front();
    next(config_.answer);
  }
}

void LocalAnalyticsBackend::Shutdown() {
  shutDown_ = true;
  StopTimer();
  std::deque<DependencyContinuation> abandoned;
  abandoned.swap(pending_);
}

#else

void LocalAnalyticsBackend::CheckAndFixDependenciesAsync(DependencyContinuation continuation) {
  std::unique_lock lock(workMutex_);
  if (shutDown_) {
    lock.unlock();
    continuation = nullptr;  // abandoned; destroyed outside the lock, it may own anything
    return;
  }
  pending_.push_back(std::move(continuation));
  if (worker_.joinable()) {
    workReady_.notify_one();
    return;
  }
  try {
    worker_ = std::jthread([this](std::stop_token stop) { Work(std::move(stop)); });
  } catch (const std::system_error& e) {
    // Out of threads (or a platform without them): the check cannot run. Answering on the
    // caller's thread instead could deadlock a caller that waits for the answer, so the check
    // is abandoned, as at shutdown, with an error line.
    DependencyContinuation abandoned = std::move(pending_.back());
    pending_.pop_back();
    lock.unlock();
    abandoned = nullptr;
    log::Error("Analytics: cannot start the dependency check: {}", e.what());
  }
}

void LocalAnalyticsBackend::Work(std::stop_token stop) {
  std::unique_lock lock(workMutex_);
  for (;;) {
    if (!workReady_.wait(lock, stop, [this] { return !pending_.empty(); })) return;
    // Waiting out the latency stays interruptible, so a shutdown never waits for a slow check.
    if (config_.checkLatency.count() > 0)
      workReady_.wait_for(lock, stop, config_.checkLatency, [] { return false; });
    if (stop.stop_requested()) return;  // Shutdown abandons what is left in pending_
    DependencyContinuation next = std::move(pending_.front());
    pending_.pop_front();
    lock.unlock();
    next(config_.answer);
    next = nullptr;  // release what it owns before the next check, not with it
    lock.lock();
  }
}

void LocalAnalyticsBackend::Shutdown() {
  std::deque<DependencyContinuation> abandoned;
  {
    std::lock_guard lock(workMutex_);
    shutDown_ = true;
  }
  if (worker_.joinable()) {
    assert(worker_.get_id() != std::this_thread::get_id() &&
           "Shutdown called from a dependency continuation — it would wait for itself");
    worker_.request_stop();
    worker_.join();
  }
  {
    std::lock_guard lock(workMutex_);
    abandoned.swap(pending_);
  }
  // `abandoned` dies here, outside the lock.
}

#endif

// ---- Instance and events -----------------------------------------------------------------------

AnalyticsInstance& LocalAnalyticsBackend::DefaultInstance() {
  initialized_.store(true, std::memory_order_release);
  return instance_;
}

void LocalAnalyticsBackend::LogEvent(std::string_view event,
                                     std::span<const AnalyticsParam> params) {
  const std::string line = EventLine(event, params);
  std::string error;
  {
    std::lock_guard lock(fileMutex_);
    if (Append(line, error)) {
      SyncDataDir();
      return;
    }
    if (!firstError_.empty()) return;
    firstError_ = path_ + ": cannot write event: " + error;
    error = firstError_;
  }
  writeFailed_.store(true, std::memory_order_release);
  log::Error("Analytics: {}", error);
}

std::string LocalAnalyticsBackend::writeError() const {
  std::lock_guard lock(fileMutex_);
  return firstError_;
}

bool LocalAnalyticsBackend::Append(const std::string& line, std::string& error) {
  if (fd_ < 0) {
    // O_NONBLOCK: a FIFO in the log's place must not hold the game until a reader comes; it
    // is refused below.
    const int fd =
        ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
      const int why = errno;
      struct stat info {};
      // A FIFO without a reader answers "No such device or address": say what it is.
      const bool fifo = why == ENXIO && ::stat(path_.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
      error = fifo ? "a pipe, not a regular file" : Reason(why);
      return false;
    }
    struct stat info {};
    // A device is taken as it is (/dev/null, or /dev/full standing in for a full disk): its
    // writes do not wait for anyone.
    if (::fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISCHR(info.st_mode))) {
      error = S_ISFIFO(info.st_mode) ? "a pipe, not a regular file" : "not a regular file";
      ::close(fd);
      return false;
    }
    ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
    fd_ = fd;
  }
  // After a torn write the file ends mid-line; a newline first keeps this event a line of its
  // own (the torn one stays as it is: old lines are never rewritten).
  const std::string out = torn_ ? '\n' + line : line;
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::write(fd_, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? Reason(errno) : "nothing written";
      if (done > 0) torn_ = out[done - 1] != '\n';
      return false;
    }
    done += static_cast<size_t>(n);
  }
  torn_ = false;
  if (::fsync(fd_) != 0) {
    error = "cannot sync: " + Reason(errno);
    return false;
  }
  return true;
}

}  // namespace cs
