#pragma once
// --stats FILE: one JSON line per frame with what the frame cost, for checks that the program
// stays within its budgets (no allocations in a steady state) and for profiling runs.
//
//   {"frame":120,"allocations":0,"frame_ms":1.234,"sim_ms":0.456,"draw_calls":57,
//    "quality":"High","end_ns":81234567890123}
//
// - frame: the frame's number, as in the trace.
// - allocations: heap allocations from the start of this frame's loop iteration to its end
//   (input, the frame, the present and the other outputs), counted process-wide: operator new,
//   Bullet's and Detour's allocators. null when the program was built without the counter.
// - frame_ms: wall time of that same span, the sleep that keeps the frame rate excluded.
//   [Units: ms]
// - sim_ms: the simulation's share of frame_ms: the world's frame (every game-side phase, the
//   UI's draw lists included) without the renderer's drawing, the budget a slower machine (a
//   phone's browser) must keep to play at all; the rest is drawing and presenting. [Units: ms]
// - draw_calls: the renderer's GL draw calls of the frame; 0 headless.
// - quality: the rendering quality tier the frame was drawn at; null headless.
// - end_ns: CLOCK_MONOTONIC when that span ended (after the present returned) [Units: ns]. The
//   clock is the system's, shared by every process, so a launcher that read it just before
//   starting the program gets the time to the first presented frame from the first line
//   (tools/startup.sh), without counting what the program does afterwards (its exit).
//
// Writing a line allocates nothing (it is formatted into a fixed buffer and written through
// stdio's own buffer), so the file does not disturb what it measures. Failures follow
// run_outputs.h: the first one closes the file and is kept in error().

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace cs::app {

struct FrameStats {
  int64_t frame = 0;
  std::optional<uint64_t> allocations;  ///< unset: not counted in this build
  double frameMilliseconds = 0;
  double simulationMilliseconds = 0;
  int drawCalls = 0;
  std::string_view quality;  ///< a tier's name; empty: nothing drawn
  int64_t endNanoseconds = 0;
};

class StatsWriter {
 public:
  StatsWriter() = default;
  StatsWriter(const StatsWriter&) = delete;
  StatsWriter& operator=(const StatsWriter&) = delete;
  ~StatsWriter() { Close(); }

  /// Creates or truncates `path`; "" or "<path>: cannot write stats: <reason>".
  std::string Open(const std::string& path);
  bool isOpen() const { return file_ != nullptr; }
  /// Appends one line. Does nothing once the file has failed or been closed.
  void Write(const FrameStats& stats);
  /// Closes the file, checking that all of it reached the disk.
  void Close();
  /// Empty, or the first failure as "<path>: cannot write stats: <reason>".
  const std::string& error() const { return error_; }

 private:
  void Fail(int error);

  std::FILE* file_ = nullptr;
  std::string path_, error_;
};

}  // namespace cs::app
