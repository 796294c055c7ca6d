/*
 * Passes log lines to one spdlog logger with up to two sinks: one that calls the registered
 * listeners and one that prints to stderr. VWrite formats and hands over to Write, and both drop
 * the line if this thread is already inside a listener. The listener list is guarded by the
 * forwarding sink's mutex, which is held during delivery. LogCapture is such a listener and keeps
 * its lines under a mutex of its own.
 */
#include "engine/core/log.h"

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <iterator>
#include <memory>

namespace cs {
namespace {

// Set while this thread is inside a listener; lines it logs then are dropped, because the
// forwarding sink's lock is already held and the listener would be called with its own line.
thread_local bool tInsideListener = false;

// The destructor clears the flag even if a listener throws. It does not restore an earlier value,
// which is enough because Write and VWrite return early while the flag is set.
struct ListenerScope {
  ListenerScope() { tInsideListener = true; }
  ~ListenerScope() { tInsideListener = false; }
};

spdlog::level::level_enum ToSpdlog(LogLevel level) {
  switch (level) {
    case LogLevel::kInfo:
      return spdlog::level::info;
    case LogLevel::kWarn:
      return spdlog::level::warn;
    case LogLevel::kError:
      return spdlog::level::err;
  }
  // A value outside the enum is logged as an error, so it stands out.
  return spdlog::level::err;
}

// Folds spdlog's wider scale into three levels: critical counts as an error, trace and debug as
// info.
LogLevel FromSpdlog(spdlog::level::level_enum level) {
  if (level >= spdlog::level::err) return LogLevel::kError;
  if (level == spdlog::level::warn) return LogLevel::kWarn;
  return LogLevel::kInfo;
}

// Hands each line to the listeners. base_sink holds mutex_ around sink_it_, which is the lock
// the header promises; Add/Remove take the same lock so the list never changes mid-delivery.
class ForwardingSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  // The sink stores the bare pointer and does not own it, so a listener must be removed before it
  // is destroyed. Calling this from inside OnLog would lock a mutex this thread already holds.
  void Add(LogListener* listener) {
    assert(!tInsideListener && "AddLogListener called from inside OnLog — defer it instead");
    std::lock_guard lock(mutex_);
    assert(std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end() &&
           "listener added twice — did a LogCapture or TraceWriter get registered by hand?");
    listeners_.push_back(listener);
  }
  void Remove(LogListener* listener) {
    assert(!tInsideListener && "RemoveLogListener called from inside OnLog — defer it instead");
    // Waits for a delivery in progress, so once this returns the listener is not called again.
    // Removing an unknown listener does nothing.
    std::lock_guard lock(mutex_);
    std::erase(listeners_, listener);
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    const LogLevel level = FromSpdlog(msg.level);
    // A view into spdlog's message, valid only during the call; a listener that keeps the text
    // must copy it, as LogCapture does.
    const std::string_view text(msg.payload.data(), msg.payload.size());
    ListenerScope scope;
    for (LogListener* listener : listeners_)
      listener->OnLog(level, text);
  }
  void flush_() override {}

 private:
  std::vector<LogListener*> listeners_;
};

// "warn" rather than spdlog's "warning", so stderr and the trace use the same words.
class LevelFlag final : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& msg, const std::tm&,
              spdlog::memory_buf_t& dest) override {
    const std::string_view name = LogLevelName(FromSpdlog(msg.level));
    dest.append(name.data(), name.data() + name.size());
  }
  std::unique_ptr<custom_flag_formatter> clone() const override {
    return std::make_unique<LevelFlag>();
  }
};

// Unset, empty and "0" leave the console on. Anything else turns it off, even "false".
bool QuietRequested() {
  const char* quiet = std::getenv("CURVESHOT_LOG_QUIET");
  return quiet && *quiet && std::string_view(quiet) != "0";
}

struct Logging {
  std::shared_ptr<ForwardingSink> forward = std::make_shared<ForwardingSink>();
  std::shared_ptr<spdlog::logger> logger;

  Logging() {
    // The forwarding sink comes first, so listeners get a line before it is printed.
    std::vector<spdlog::sink_ptr> sinks{forward};
    if (!QuietRequested()) {
      auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
      auto formatter = std::make_unique<spdlog::pattern_formatter>();
      // '*' is bound to LevelFlag, and %^ and %$ enclose the coloured part, which gives lines like
      // "[warn] text".
      formatter->add_flag<LevelFlag>('*').set_pattern("[%^%*%$] %v");
      console->set_formatter(std::move(formatter));
      sinks.push_back(std::move(console));
    }
    logger = std::make_shared<spdlog::logger>("curveshot", sinks.begin(), sinks.end());
    // spdlog loggers start at info; the lowest level makes sure this one filters nothing.
    logger->set_level(spdlog::level::trace);
  }
};

// Never destroyed: objects torn down during static destruction may still log.
Logging& GetLogging() {
  // Built on first use, so other static initialisers can log too. The environment variable is
  // therefore read only once.
  static Logging* logging = new Logging;
  return *logging;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::kInfo:
      return "info";
    case LogLevel::kWarn:
      return "warn";
    case LogLevel::kError:
      return "error";
  }
  return "error";
}

void AddLogListener(LogListener* listener) {
  GetLogging().forward->Add(listener);
}
void RemoveLogListener(LogListener* listener) {
  GetLogging().forward->Remove(listener);
}

namespace log::detail {

void Write(LogLevel level, std::string_view message) {
  if (tInsideListener) return;
  // The message goes in as plain text, not as a format string, so braces in it are printed as they
  // are.
  GetLogging().logger->log(ToSpdlog(level), spdlog::string_view_t(message.data(), message.size()));
}

void VWrite(LogLevel level, fmt::string_view format, fmt::format_args args) {
  // Checked here as well as in Write to save formatting a line that would be dropped.
  if (tInsideListener) return;
  fmt::memory_buffer text;
  fmt::vformat_to(std::back_inserter(text), format, args);
  Write(level, std::string_view(text.data(), text.size()));
}

}  // namespace log::detail

// Returns a copy, since other threads may add lines as soon as the lock is released.
std::vector<LogLine> LogCapture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

// The level must match exactly: an error does not satisfy a search for a warning.
bool LogCapture::Contains(LogLevel level, std::string_view substring) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& line) {
    return line.level == level && line.message.find(substring) != std::string::npos;
  });
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

void LogCapture::OnLog(LogLevel level, std::string_view message) {
  // Runs with the sink's mutex already held. Code that holds this one must not log, or the two
  // locks would be taken in opposite orders.
  std::lock_guard lock(mutex_);
  lines_.push_back({level, std::string(message)});
}

}  // namespace cs
