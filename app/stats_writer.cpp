/*
 * Formats each frame's figures as one JSON line and keeps the first write error for the caller to
 * read. Open resets the state, Write appends, and after a failure Close clears the file pointer so
 * that later writes return at once.
 */
#include "app/stats_writer.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

namespace cs::app {

std::string StatsWriter::Open(const std::string& path) {
  Close();
  path_ = path;
  error_.clear();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) Fail(errno);
  return error_;
}

void StatsWriter::Write(const FrameStats& s) {
  if (!file_) return;
  // Holds the longest uint64_t, 20 digits, plus the terminator. An unset count stays the bare word
  // null.
  char allocations[24] = "null";
  if (s.allocations) std::snprintf(allocations, sizeof allocations, "%" PRIu64, *s.allocations);
  // Tier names are short words of the program's own: no escaping needed.
  char quality[40] = "null";
  // The explicit length is needed because a string_view need not be null-terminated. Names up to
  // 37 characters fit with both quotes.
  if (!s.quality.empty())
    std::snprintf(quality, sizeof quality, "\"%.*s\"", static_cast<int>(s.quality.size()),
                  s.quality.data());
  const int written =
      std::fprintf(file_,
                   "{\"frame\":%" PRId64
                   ",\"allocations\":%s,\"frame_ms\":%.3f,\"sim_ms\":%.3f,"
                   "\"draw_calls\":%d,"
                   "\"quality\":%s,\"end_ns\":%" PRId64 "}\n",
                   s.frame, allocations, s.frameMilliseconds, s.simulationMilliseconds, s.drawCalls,
                   quality, s.endNanoseconds);
  if (written < 0) {
    Fail(errno);
    Close();
  }
}

void StatsWriter::Close() {
  if (!file_) return;
  // Lines are not flushed one by one, so a full disk may first show here.
  if (std::fclose(file_) != 0) Fail(errno);
  file_ = nullptr;
}

void StatsWriter::Fail(int error) {
  if (error_.empty())
    error_ = path_ + ": cannot write stats: " + std::strerror(error ? error : EIO);
}

}  // namespace cs::app
