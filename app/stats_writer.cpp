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
  char allocations[24] = "null";
  if (s.allocations) std::snprintf(allocations, sizeof allocations, "%" PRIu64, *s.allocations);
  const int written = std::fprintf(
      file_,
      "{\"frame\":%" PRId64
      ",\"allocations\":%s,\"frame_ms\":%.3f,\"draw_calls\":%d,\"end_ns\":%" PRId64 "}\n",
      s.frame, allocations, s.frameMilliseconds, s.drawCalls, s.endNanoseconds);
  if (written < 0) {
    Fail(errno);
    Close();
  }
}

void StatsWriter::Close() {
  if (!file_) return;
  if (std::fclose(file_) != 0) Fail(errno);
  file_ = nullptr;
}

void StatsWriter::Fail(int error) {
  if (error_.empty())
    error_ = path_ + ": cannot write stats: " + std::strerror(error ? error : EIO);
}

}  // namespace cs::app
