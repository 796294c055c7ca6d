/*
 * Turns log lines, state snapshots and analytics events into JSON objects, one per line, in a
 * file. Each writer method takes mutex_, returns if file_ is null, has BeginLine start the object
 * in line_, adds its fields, and has EndLine close, write and flush it. A failed write records the
 * error and closes the file, so a null file_ is what turns later writers into no-ops. StateFields
 * builds its text without a lock, and PublishState compares that text with the last one to skip
 * repeats.
 */
#include "engine/core/trace.h"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <iterator>
#include <system_error>

namespace cs {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

void AppendEscapedAscii(std::string& out, char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      break;
  }
  if (static_cast<unsigned char>(c) < 0x20) {
    fmt::format_to(std::back_inserter(out), "\\u{:04x}", static_cast<unsigned>(c));
  } else {
    out += c;
  }
}

// Length of the well-formed UTF-8 sequence starting at s[i], or 0 if there is none. On 0,
// `bad` receives how many bytes make up the ill-formed part (at least 1), so that each maximal
// ill-formed subpart becomes one U+FFFD, as Unicode recommends.
size_t Utf8SequenceLength(std::string_view s, size_t i, size_t& bad) {
  const auto lead = static_cast<unsigned char>(s[i]);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // UTF-16 surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    // The caller handles ASCII itself, so this is a stray continuation byte, a lead that could
    // only be overlong (0xC0, 0xC1), or one past U+10FFFF (0xF5 and up).
    bad = 1;
    return 0;
  }
  for (size_t k = 1; k < length; ++k) {
    const size_t at = i + k;
    const unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
    if (at >= s.size() || static_cast<unsigned char>(s[at]) < lo ||
        static_cast<unsigned char>(s[at]) > hi) {
      // The k bytes before the offending one form the ill-formed part. In E2 82 41 the third byte
      // fails at k = 2, so E2 82 becomes one U+FFFD and 41 is then read as 'A'.
      bad = k;
      return 0;
    }
  }
  return length;
}

// Appends `s` as a quoted JSON string.
void AppendJsonString(std::string& out, std::string_view s) {
  out += '"';
  for (size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      AppendEscapedAscii(out, s[i++]);
      continue;
    }
    size_t bad = 0;
    const size_t length = Utf8SequenceLength(s, i, bad);
    if (length) {
      out.append(s.substr(i, length));
      i += length;
    } else {
      out += kReplacementCharacter;
      i += bad;
    }
  }
  out += '"';
}

}  // namespace

// ---- StateFields ------------------------------------------------------------------------------

StateFields::StateFields() {
  json_.reserve(1024);
}

void StateFields::AppendKey(std::string_view key) {
  if (!json_.empty()) json_ += ',';
  AppendJsonString(json_, key);
  json_ += ':';
}

StateFields& StateFields::Int(std::string_view key, int64_t value) {
  AppendKey(key);
  fmt::format_to(std::back_inserter(json_), "{}", value);
  return *this;
}

StateFields& StateFields::Float(std::string_view key, double value) {
  AppendKey(key);
  // JSON has no NaN or infinity; fmt's "{}" is locale-independent and round-trips.
  if (std::isfinite(value)) {
    fmt::format_to(std::back_inserter(json_), "{}", value);
  } else {
    json_ += "null";
  }
  return *this;
}

StateFields& StateFields::Bool(std::string_view key, bool value) {
  AppendKey(key);
  json_ += value ? "true" : "false";
  return *this;
}

StateFields& StateFields::String(std::string_view key, std::string_view value) {
  AppendKey(key);
  AppendJsonString(json_, value);
  return *this;
}

// ---- TraceWriter ------------------------------------------------------------------------------

TraceResult TraceWriter::Open(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    // Saved at once, because building the message below allocates and may overwrite errno.
    const int error = errno;
    return {nullptr, path + ": cannot write trace: " + std::generic_category().message(error)};
  }
  std::unique_ptr<TraceWriter> writer(new TraceWriter(file, path));
  // Registered only when fully constructed, since OnLog may be called from another thread right
  // away.
  AddLogListener(writer.get());
  return {std::move(writer), {}};
}

TraceWriter::TraceWriter(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {
  line_.reserve(1024);
}

std::string TraceWriter::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

TraceWriter::~TraceWriter() {
  // Must come before the lock: OnLog takes mutex_ too, so if the removal waits for a running
  // OnLog, holding the mutex here would deadlock.
  RemoveLogListener(this);
  std::lock_guard lock(mutex_);
  Close();
}

void TraceWriter::PublishState(const StateFields& fields) {
  std::lock_guard lock(mutex_);
  // The comparison is on text, so the same fields in another order count as a change. Without
  // stateWritten_, an empty first state would equal the empty state_ and be dropped.
  if (!file_ || (stateWritten_ && state_ == fields.json())) return;
  state_.assign(fields.json());
  stateWritten_ = true;
  BeginLine("state");
  if (!state_.empty()) {
    line_ += ',';
    line_ += state_;
  }
  EndLine();
}

void TraceWriter::Analytics(std::string_view event, std::span<const AnalyticsParam> params) {
  std::lock_guard lock(mutex_);
  if (!file_) return;
  BeginLine("analytics");
  line_ += ",\"event\":";
  AppendJsonString(line_, event);
  line_ += ",\"params\":{";
  for (size_t i = 0; i < params.size(); ++i) {
    if (i) line_ += ',';
    AppendJsonString(line_, params[i].first);
    line_ += ':';
    AppendJsonString(line_, params[i].second);
  }
  line_ += '}';
  EndLine();
}

void TraceWriter::Haptic() {
  std::lock_guard lock(mutex_);
  if (!file_) return;
  BeginLine("haptic");
  EndLine();
}

void TraceWriter::Quit() {
  // Unregister first: once this returns no log line can be on its way in, so the quit line is
  // really the last one.
  RemoveLogListener(this);
  std::lock_guard lock(mutex_);
  if (!file_) return;
  BeginLine("quit");
  EndLine();
  Close();
}

void TraceWriter::OnLog(LogLevel level, std::string_view message) {
  std::lock_guard lock(mutex_);
  if (!file_) return;
  BeginLine("log");
  line_ += ",\"level\":\"";
  line_ += LogLevelName(level);
  line_ += "\",\"msg\":";
  AppendJsonString(line_, message);
  EndLine();
}

void TraceWriter::BeginLine(std::string_view ev) {
  line_.clear();
  // Doubled braces print as one. The object stays open for more fields until EndLine adds the
  // closing brace; `ev` is not escaped, so it must be plain text.
  fmt::format_to(std::back_inserter(line_), "{{\"frame\":{},\"ev\":\"{}\"", frame(), ev);
}

void TraceWriter::EndLine() {
  line_ += "}\n";
  const bool written = std::fwrite(line_.data(), 1, line_.size(), file_) == line_.size();
  // Closing here leaves file_ null, so nothing can be appended after a partly written line.
  if (!written || std::fflush(file_) != 0) {
    Fail(errno);
    Close();
  }
}

void TraceWriter::Close() {
  if (!file_) return;
  // fclose gives up the stream even when it reports an error, so file_ is cleared either way and
  // cannot be closed twice.
  if (std::fclose(file_) != 0) Fail(errno);
  file_ = nullptr;
}

void TraceWriter::Fail(int error) {
  if (error_.empty()) {
    // A short write without an errno (it should not happen on a file) still gets a reason.
    const std::string reason =
        error ? std::generic_category().message(error) : "the line was cut short";
    error_ = path_ + ": cannot write trace: " + reason;
  }
  // Atomic so that failed() needs no lock; relaxed is enough because the message itself is read
  // under mutex_.
  failed_.store(true, std::memory_order_relaxed);
}

}  // namespace cs
