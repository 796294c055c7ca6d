#pragma once
// The `curveshot` program: opens what the options ask for, runs the frame loop, quits cleanly.

#include <cstdint>
#include <functional>
#include <memory>

#include "app/options.h"

namespace cs::app {

/// Exit statuses of Run and Main.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 2;
inline constexpr int kExitOutputIncomplete = 3;

/// Runs the program. Returns the exit status:
/// - 0 on a normal end: frames done, quit, window closed, SIGINT/SIGTERM/SIGHUP.
/// - 2 when the start is refused: bad content (a scene whose game has no levels included), an
///   input, output or data path that cannot be used, an output path that is one of the save's
///   files, a --level out of range. One line on stderr names the problem; the outputs opened
///   so far are removed again and nothing has been played.
/// - 3 when the run played to its end but an output (trace, record, dump, screenshot or the
///   analytics event file) could not be written completely: one line on stderr per output
///   names the file and the reason. The quit hooks have run, so the progress is saved.
/// SIGINT/SIGTERM/SIGHUP: the handlers are installed first thing, before the content loads. A stop
/// that arrives before the outputs are opened ends the run at once with 0, having written
/// nothing; a later one ends it at the start of the next frame (frame 0 if none has run), with
/// the quit hooks and the trace's quit line, exactly like a scripted quit. A launcher that must
/// not lose an early stop can start the program with both signals blocked: they stay pending
/// until the handlers are in place, then take effect.
/// `countAllocations`: the process's allocation counter (app/alloc_counter), when the executable
/// links one; --stats then reports allocations per frame (plus Bullet's own), otherwise null.
using AllocationCounter = uint64_t (*)();
/// What an in-process caller (a test) runs inside the frame loop.
struct RunHooks {
  /// At the start of each frame, before its input: e.g. a test editing a watched level file.
  std::function<void(int64_t frame)> beforeFrame;
};
int Run(const Options& options, AllocationCounter countAllocations = nullptr,
        const RunHooks& hooks = {});

class FrameLoop;
/// Run's set-up on its own, for a host that drives the frames itself (a browser) and for tests
/// (include app/frame_loop.h to use the loop): the loop ready for its first Step, or a null
/// loop with the exit status Run gives for that start (2 refused, 0 stopped before the outputs
/// were opened).
struct Started {
  std::unique_ptr<FrameLoop> loop;
  int status = kExitOk;
};
Started Start(const Options& options, AllocationCounter countAllocations = nullptr,
              const RunHooks& hooks = {});

/// argv in, exit status out: parses, prints help or the error line, runs.
int Main(int argc, const char* const* argv, AllocationCounter countAllocations = nullptr);

}  // namespace cs::app
