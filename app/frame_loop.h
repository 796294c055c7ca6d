#pragma once
// FrameLoop: the program's frame loop as one step per frame, so that the same loop body serves a
// host that loops itself (the desktop: `while (loop.Step()) {}`) and one that calls back once
// per frame (a browser's animation frames).
//
// Contract
// - Built by the program's set-up (program.h, Start) from everything the set-up opened, which
//   it then owns: the content, the outputs, the window, the world and its systems.
// - Step runs one frame: input (script, then window events), the level watcher, the world's
//   frame, the trace's state line, the dump, the screenshot, present and the frame-rate sleep,
//   the output checks, the stats line. With --quality auto, each presented frame's time (the
//   sleep left out; in a browser, the time from one animation frame to the next, as the drawing
//   runs after the frame there) goes to a QualityGovernor, which may step the rendering down a
//   tier; the simulation never sees the tier. It returns false once the run must end (the frame
//   count reached, a quit, a closed window, SIGINT/SIGTERM/SIGHUP); from then on it does nothing
//   and keeps returning false. Allocates nothing in a level's steady state.
// - The screen is kept awake (ScreenWakeLock) while a level is in play and the game is not in
//   the background; the end of the run lets it sleep.
// - SetSafeArea replaces the UI's safe-area insets between frames (a phone turned, a browser's
//   insets changed); the next frame lays the UI out with them.
// - Finish ends the run: the quit hooks, the world's teardown, the outputs' last lines. Returns
//   the exit status (kExitOk, or kExitOutputIncomplete when an output was not written
//   completely). It runs once; later calls return the same status. Called before Step has
//   returned false, it ends the run where it stands (at the next frame, like a quit).
// - Destroying the loop without Finish tears the world down without its quit hooks: nothing
//   is saved and the outputs miss their last lines.
// - Not copyable or movable: the window's pause callback points back into the loop.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/game_world.h"
#include "app/level_watcher.h"
#include "app/options.h"
#include "app/program.h"
#include "app/run_outputs.h"
#include "app/stats_writer.h"
#include "app/touch_router.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/input/input_script.h"
#include "engine/platform/screen_wake_lock.h"
#include "engine/platform/sdl_window.h"
#include "engine/render/quality_settings.h"

namespace cs {
class Renderer3D;
}

namespace cs::app {

class FrameLoop {
 public:
  /// What the set-up hands over. Members are in the order the set-up builds them, so they are
  /// torn down in reverse: the world (and the analytics worker that writes to the trace) before
  /// the window and the outputs, the content last.
  struct Parts {
    Options options;
    AllocationCounter countAllocations = nullptr;
    RunHooks hooks;
    /// Set by SIGINT/SIGTERM/SIGHUP; read at the start of every frame. Must outlive the loop.
    const std::atomic<bool>* stopRequested = nullptr;
    GameContent content;
    RunOutputs out;
    std::unique_ptr<SdlWindow> window;  ///< null in a headless run
    std::optional<World> world;
    GameSystems systems;
    Renderer3D* renderer = nullptr;  ///< owned by the world; null without a window
    std::optional<LevelWatcher> watcher;
  };

  /// `parts` has a world with its scene loaded and its outputs open.
  explicit FrameLoop(std::unique_ptr<Parts> parts);
  FrameLoop(const FrameLoop&) = delete;
  FrameLoop& operator=(const FrameLoop&) = delete;

  /// Runs one frame; false once the run must end (and then does nothing).
  bool Step();
  /// The quit hooks, the teardown and the outputs, once; the exit status.
  int Finish();

  /// Frames run so far.
  int64_t frame() const { return frame_; }
  /// The screen edges the device covers, from the next frame on (UiSystem::SetSafeArea).
  void SetSafeArea(const SafeAreaInsets& insets);
  /// True while the loop keeps the screen awake.
  bool screenKeptAwake() const { return wake_.held(); }
  /// What the last frame Step ran cost (the --stats line's fields, written or not; allocations
  /// only when --stats counts them). The page reads it after every frame.
  const FrameStats& lastFrame() const { return last_; }

 private:
  bool TakeInput();  // false on a quit
  void KeepScreenAwake();
  void ChooseQuality(uint64_t frameStart, uint64_t frameEnd);
  double SimulationMilliseconds(uint64_t from, uint64_t to) const;
  void CheckOutputs(uint64_t frameStart, uint64_t frameEnd, int64_t endNanoseconds,
                    uint64_t allocationsBefore, double simulationMilliseconds);
  void SleepOffTheFrame(uint64_t frameFrom) const;

  std::unique_ptr<Parts> parts_;
  World& world_;
  TouchRouter router_;
  std::optional<ScriptedInput> script_;
  InputRecorder* recorder_;
  TraceWriter* trace_;
  LineFile* dump_;
  StatsWriter* stats_;
  std::vector<int64_t> dumpAt_;             // sorted
  std::vector<DeviceTouch> touches_;        // this frame's window touches, reused
  StateFields state_;                       // this frame's trace state, reused
  std::optional<QualityGovernor> quality_;  // --quality auto with a window
  std::string_view drawnAt_;                // the tier this frame is drawn at
  FrameStats last_;                         // the last frame's costs
  uint64_t lastCounter_ = 0;                // performance counter at the last frame's start
  uint64_t lastFrameStart_ = 0;             // the same, for the quality governor in a page
  double counterHz_ = 1.0;
  int64_t frame_ = 0;
  bool pendingResume_ = false;  // a scripted trip to the background returns next frame
  // Set from the window's pause callback, which may run on SDL's event thread.
  std::atomic<bool> inBackground_{false};
  ScreenWakeLock wake_;
  bool ended_ = false;
  std::optional<int> status_;  // set by Finish
};

}  // namespace cs::app
