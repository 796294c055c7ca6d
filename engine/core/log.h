#pragma once
// Logging: one process-wide logger with two outlets.
//  - stderr, for people: "[info] message". Set CURVESHOT_LOG_QUIET=1 to silence it (tests,
//    headless batch runs); listeners still see every line.
//  - listeners (the trace writer, LogCapture in tests): each line's level and message text,
//    without timestamp or decoration, so what they record is deterministic.
// Every function here is safe to call from any thread. A line is delivered whole: listeners are
// called one line at a time, under one lock, in the order they were added.

#include <fmt/format.h>

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cs {

enum class LogLevel { kInfo, kWarn, kError };

/// "info", "warn" or "error": the words the trace uses.
std::string_view LogLevelName(LogLevel level);

/// Receives every log line.
/// NOTE: OnLog runs under the logger's lock. It must not throw, must not add or remove
/// listeners, and must not log: a line logged from inside OnLog is dropped (on that thread), so
/// that a listener that reports its own trouble cannot recurse forever.
class LogListener {
 public:
  virtual ~LogListener() = default;
  /// `message` is only valid for the duration of the call.
  virtual void OnLog(LogLevel level, std::string_view message) = 0;
};

/// Registers a listener; the caller keeps ownership and must remove it before destroying it.
/// Adding the same listener twice is a programming error.
void AddLogListener(LogListener* listener);
/// Unregisters a listener; once this returns, no OnLog call to it is running or will start.
/// Removing a listener that is not registered does nothing.
void RemoveLogListener(LogListener* listener);

namespace log {

namespace detail {
void Write(LogLevel level, std::string_view message);
void VWrite(LogLevel level, fmt::string_view format, fmt::format_args args);
}  // namespace detail

/// The message as given; braces in it are not interpreted.
inline void Info(std::string_view message) {
  detail::Write(LogLevel::kInfo, message);
}
inline void Warn(std::string_view message) {
  detail::Write(LogLevel::kWarn, message);
}
inline void Error(std::string_view message) {
  detail::Write(LogLevel::kError, message);
}

/// fmt-style formatting, checked at compile time: log::Warn("{}: missing field '{}'", file, key).
/// Short lines are formatted on the stack; only lines over 500 bytes allocate.
template <typename... Args>
void Info(fmt::format_string<Args...> format, Args&&... args) {
  detail::VWrite(LogLevel::kInfo, fmt::string_view(format), fmt::make_format_args(args...));
}
template <typename... Args>
void Warn(fmt::format_string<Args...> format, Args&&... args) {
  detail::VWrite(LogLevel::kWarn, fmt::string_view(format), fmt::make_format_args(args...));
}
template <typename... Args>
void Error(fmt::format_string<Args...> format, Args&&... args) {
  detail::VWrite(LogLevel::kError, fmt::string_view(format), fmt::make_format_args(args...));
}

}  // namespace log

/// One captured line.
struct LogLine {
  LogLevel level;
  std::string message;
  bool operator==(const LogLine&) const = default;
};

/// Records every line logged while it lives, from any thread. For tests:
///   LogCapture capture;
///   DoSomethingBad();
///   EXPECT_TRUE(capture.Contains(LogLevel::kError, "cannot"));
class LogCapture final : public LogListener {
 public:
  LogCapture() { AddLogListener(this); }
  ~LogCapture() override { RemoveLogListener(this); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  /// A snapshot of the lines so far, oldest first.
  std::vector<LogLine> lines() const;
  /// True if a line of exactly `level` contains `substring`.
  bool Contains(LogLevel level, std::string_view substring) const;
  void Clear();

  void OnLog(LogLevel level, std::string_view message) override;

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
};

}  // namespace cs
