#pragma once
// The run trace (`--trace FILE`): JSON Lines, one object per line, each starting with
// `"frame":N,"ev":"..."`. Events:
//   {"frame":N,"ev":"log","level":"info|warn|error","msg":"..."}   every log line
//   {"frame":N,"ev":"state",<fields>}                              when the published state changes
//   {"frame":N,"ev":"analytics","event":"...","params":{"k":"v"}}  every analytics event
//   {"frame":N,"ev":"quit"}                                        last; nothing follows it
// Contract:
//  - Deterministic: the same logs, states and events give a byte-identical file (no timestamps,
//    no addresses, numbers formatted independently of the locale).
//  - Always valid JSON: strings are escaped, and bytes that are not valid UTF-8 become U+FFFD.
//  - Thread-safe: lines from any thread land whole, in the order their calls took the lock.
//  - Each line is flushed as it is written, so a crash leaves the trace up to the crash.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/log.h"

namespace cs {

/// Builds the fields of a state line. Reuse one instance every frame: Clear() keeps the buffer,
/// so once it has grown to the largest state (1 KiB is reserved up front) nothing allocates.
/// Keys are written in call order; a key given twice is written twice (don't).
class StateFields {
 public:
  StateFields();

  void Clear() { json_.clear(); }
  StateFields& Int(std::string_view key, int64_t value);
  /// Shortest text that reads back as the same double ("0.5", "1e+20"); NaN and ±inf -> null.
  StateFields& Float(std::string_view key, double value);
  StateFields& Bool(std::string_view key, bool value);
  StateFields& String(std::string_view key, std::string_view value);

  /// The fields as `"k":v,"k2":v2`, without braces.
  std::string_view json() const { return json_; }

 private:
  void AppendKey(std::string_view key);
  std::string json_;
};

using AnalyticsParam = std::pair<std::string_view, std::string_view>;

class TraceWriter;
struct TraceResult;

/// Writes the trace file. Created by Open, which also registers it as a log listener; the
/// destructor unregisters it and closes the file (without a quit line, which marks a run that
/// did not end through Quit).
class TraceWriter final : public LogListener {
 public:
  /// Creates or truncates `path`. On failure, `writer` is null and `error` reads
  /// "<path>: cannot write trace: <reason>".
  static TraceResult Open(const std::string& path);
  ~TraceWriter() override;
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  /// The frame number stamped on every line from now on, from any thread. The frame loop sets
  /// it at the start of each frame. Starts at 0.
  void SetFrame(int64_t frame) { frame_.store(frame, std::memory_order_relaxed); }
  int64_t frame() const { return frame_.load(std::memory_order_relaxed); }

  /// Writes a state line if `fields` differ from the last state written (the first state is
  /// always written). Allocates nothing when the state is unchanged.
  void PublishState(const StateFields& fields);

  /// Writes an analytics line; params keep their order.
  void Analytics(std::string_view event, std::span<const AnalyticsParam> params);
  void Analytics(std::string_view event, std::initializer_list<AnalyticsParam> params) {
    Analytics(event, std::span<const AnalyticsParam>(params.begin(), params.size()));
  }

  /// Writes the quit line, stops listening to the log and closes the file. Later calls of any
  /// writing function do nothing. Must not be called from inside a log listener.
  /// `{"frame":N,"ev":"haptic"}`: the game asked for a vibration (desktop has no motor).
  void Haptic();
  void Quit();

  /// True once a write or the final close failed (e.g. the disk is full). The writer stops
  /// writing then, rather than leave a torn line, and logs nothing: its own log line would come
  /// straight back to it. Whoever owns the writer reports error() instead.
  bool failed() const { return failed_.load(std::memory_order_relaxed); }
  /// Empty, or the first failure as "<path>: cannot write trace: <reason>".
  std::string error() const;

  void OnLog(LogLevel level, std::string_view message) override;

 private:
  TraceWriter(std::FILE* file, std::string path);
  // These run with mutex_ held.
  void BeginLine(std::string_view ev);
  void EndLine();
  void Close();
  void Fail(int error);

  mutable std::mutex mutex_;
  std::FILE* file_;  // null after Quit or a failure
  const std::string path_;
  std::string error_;  // the first failure
  std::string line_;   // reused for every line
  std::string state_;  // fields of the last state line written
  bool stateWritten_ = false;
  std::atomic<int64_t> frame_{0};
  std::atomic<bool> failed_{false};
};

struct TraceResult {
  std::unique_ptr<TraceWriter> writer;
  std::string error;
};

}  // namespace cs
