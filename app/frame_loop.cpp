#include "app/frame_loop.h"

#include <SDL.h>

#include <time.h>

#include <algorithm>
#include <string>
#include <utility>

#include "engine/audio/audio_system.h"
#include "engine/core/scene_dump.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer_3d.h"
#include "engine/ui/ui_system.h"
#include "game/flow/game_manager.h"

namespace cs::app {
namespace {

// A browser paces the frames itself (one Step per animation frame); a sleep there would only
// stall the page.
#ifdef __EMSCRIPTEN__
constexpr bool kSleepToFrameRate = false;
#else
constexpr bool kSleepToFrameRate = true;
#endif

// In a browser the drawing happens after the frame: the page's GL calls only queue commands,
// which the browser's GPU process runs once the animation frame has returned. The span up to
// the present is then the program's CPU share alone, and the time the player waits for a frame
// is the time from one animation frame to the next; that is what --quality auto weighs there.
#ifdef __EMSCRIPTEN__
constexpr bool kQualityByFrameInterval = true;
#else
constexpr bool kQualityByFrameInterval = false;
#endif

// Bullet allocates with malloc behind operator new; its own counter makes up the difference.
uint64_t AllocationsSoFar(AllocationCounter countAllocations) {
  return (countAllocations ? countAllocations() : 0) + PhysicsWorld::BulletAllocationCount();
}

// The system's monotonic clock, which a launcher can read too (stats_writer.h, end_ns).
int64_t MonotonicNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

FrameLoop::FrameLoop(std::unique_ptr<Parts> parts)
    : parts_(std::move(parts)),
      world_(*parts_->world),
      router_(world_.input(), parts_->out.recorder()),
      recorder_(parts_->out.recorder()),
      trace_(parts_->out.trace()),
      dump_(parts_->out.dump()),
      stats_(parts_->out.stats()),
      dumpAt_(parts_->options.dumpAt) {
  if (std::optional<InputScript> parsed = parts_->out.TakeScript())
    script_.emplace(std::move(*parsed));
  if (SdlWindow* window = parts_->window.get()) {
    AudioSystem& audio = *parts_->systems.audio;
    window->onPause = [this, &audio](bool paused) {
      if (paused && recorder_) recorder_->Background(world_.time().frameCount() + 1);
      if (paused) audio.Pause();  // safe from SDL's event thread; Resume is main-thread only
      inBackground_ = paused;
      world_.RunPauseHooks(paused);
      if (paused) pendingResume_ = false;  // the device tells us when it is back
      if (!paused) audio.Resume();
    };
  }
  std::sort(dumpAt_.begin(), dumpAt_.end());
  if (parts_->window && !QualitySettings::Find(parts_->options.qualityTier()))
    quality_.emplace(QualityGovernor::Rule{.budgetMilliseconds = parts_->options.frameBudget});
  touches_.reserve(64);
  lastCounter_ = SDL_GetPerformanceCounter();
  counterHz_ = static_cast<double>(SDL_GetPerformanceFrequency());
}

bool FrameLoop::Step() {
  const Options& options = parts_->options;
  if (ended_ || (options.frames && frame_ >= *options.frames)) {
    ended_ = true;
    return false;
  }
  const uint64_t frameStart = SDL_GetPerformanceCounter();
  drawnAt_ = QualitySettings::CurrentName();
  const uint64_t allocationsBefore = stats_ ? AllocationsSoFar(parts_->countAllocations) : 0;
  if (trace_) trace_->SetFrame(frame_);
  if (parts_->hooks.beforeFrame) parts_->hooks.beforeFrame(frame_);
  if (pendingResume_) {
    pendingResume_ = false;
    world_.RunPauseHooks(false);
    parts_->systems.audio->Resume();
  }
  if (!TakeInput()) {
    if (recorder_) recorder_->Quit(frame_);
    ended_ = true;
    return false;
  }

  const uint64_t now = SDL_GetPerformanceCounter();
  const float realDelta = static_cast<float>(static_cast<double>(now - lastCounter_) / counterHz_);
  lastCounter_ = now;
  const float delta = options.fixedClock() ? Time::kFixedDelta : realDelta;
  // Between frames: a reload swaps the scene before this frame's hooks run.
  if (parts_->watcher) parts_->watcher->Update(world_, delta);
  const uint64_t simulationStart = SDL_GetPerformanceCounter();
  world_.RunFrame(delta);
  const uint64_t simulationEnd = SDL_GetPerformanceCounter();
  KeepScreenAwake();

  if (trace_ && world_.statePublisher) {
    state_.Clear();
    world_.statePublisher(state_);
    trace_->PublishState(state_);
  }
  if (dump_ && std::binary_search(dumpAt_.begin(), dumpAt_.end(), frame_))
    dump_->WriteLine(DumpScene(world_));
  uint64_t frameEnd = 0;  // before the frame-rate sleep
  int64_t endNanoseconds = 0;
  if (SdlWindow* window = parts_->window.get()) {
    // The render phase of RunFrame has drawn the frame into the back buffer.
    if (frame_ == options.screenshotFrame) {
      std::string shotError;
      if (!window->SaveScreenshot(options.screenshotPath, shotError))
        parts_->out.ScreenshotFailed(shotError);
    }
    window->Present();
    frameEnd = SDL_GetPerformanceCounter();
    ChooseQuality(frameStart, frameEnd);
    if (stats_) endNanoseconds = MonotonicNanoseconds();
    // The sounds the start left for later (program.cpp): the rest of this frame's time budget
    // is spent on them rather than asleep.
    if (frame_ == 0) parts_->systems.audio->PreloadAll();
    SleepOffTheFrame(now);
  }
  CheckOutputs(frameStart, frameEnd, endNanoseconds, allocationsBefore,
               SimulationMilliseconds(simulationStart, simulationEnd));
  ++frame_;
  return true;
}

// This frame's scripted commands, then the window's events; false when one of them quits.
bool FrameLoop::TakeInput() {
  world_.input().BeginFrame();
  bool quit = parts_->stopRequested && parts_->stopRequested->load();
  if (script_) {
    for (const ScriptEvent& e : script_->Take(frame_)) {
      const glm::vec2 px = glm::vec2(e.x, e.y) * world_.input().screenSize();
      switch (e.command) {
        case ScriptCommand::kDown:
          router_.Apply({DeviceTouch::Kind::kDown, 0, px}, frame_);
          break;
        case ScriptCommand::kMove:
          router_.Apply({DeviceTouch::Kind::kMove, 0, px}, frame_);
          break;
        case ScriptCommand::kUp:
          router_.Apply({DeviceTouch::Kind::kUp, 0, world_.input().position()}, frame_);
          break;
        case ScriptCommand::kBackground:
          if (recorder_) recorder_->Background(frame_);
          parts_->systems.audio->Pause();
          world_.RunPauseHooks(true);
          pendingResume_ = true;
          break;
        case ScriptCommand::kQuit:
          quit = true;
          break;
      }
    }
  }
  if (SdlWindow* window = parts_->window.get()) {
    if (!window->PumpEvents(touches_)) quit = true;
    for (const DeviceTouch& t : touches_)
      router_.Apply(t, frame_);
    const glm::ivec2 size = window->size();
    if (!recorder_) world_.input().SetScreenSize(size);
    parts_->renderer->SetFramebufferSize(size);
  }
  return !quit;
}

// A phone's screen dims after a while without a touch, which in a level is often: the player
// watches the enemies come. Only a level being played keeps it on; the menu, the result screens
// and a game in the background let it sleep.
void FrameLoop::KeepScreenAwake() {
  const curveshot::GameManager* game = curveshot::GameManager::Instance();
  wake_.Hold(game && game->LevelInPlay() && !inBackground_ && !pendingResume_);
}

void FrameLoop::SetSafeArea(const SafeAreaInsets& insets) {
  if (UiSystem* ui = world_.GetSystem<UiSystem>()) ui->SetSafeArea(insets);
}

// The automatic tier: the next frame draws at whatever the governor chose from this one. No log
// line says so: the log is in the trace, and the trace is the same at every tier.
void FrameLoop::ChooseQuality(uint64_t frameStart, uint64_t frameEnd) {
  if (!quality_) return;
  if (kQualityByFrameInterval) {
    // The last frame's whole time, from its start to this one's.
    const uint64_t previous = std::exchange(lastFrameStart_, frameStart);
    if (previous == 0) return;
    frameEnd = frameStart;
    frameStart = previous;
  }
  const double ms = static_cast<double>(frameEnd - frameStart) * 1000.0 / counterHz_;
  if (!quality_->AddFrame(static_cast<float>(ms))) return;
  QualitySettings::SetCurrent(quality_->tier());
}

// Without vsync (or in a fixed-step run, whose replay must play at normal speed) keep to the
// target frame rate by sleeping off the rest of the frame, counted from `frameFrom`.
void FrameLoop::SleepOffTheFrame(uint64_t frameFrom) const {
  if (!kSleepToFrameRate) return;
  if (!parts_->options.fixedClock() && parts_->window->vsync()) return;
  const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameFrom) / counterHz_;
  const double budget = 1.0 / world_.time().targetFrameRate();
  if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
}

// The world's frame without the renderer's part of its render phase (the renderer times its
// own Render call: planning, then submitting).
double FrameLoop::SimulationMilliseconds(uint64_t from, uint64_t to) const {
  double ms = static_cast<double>(to - from) * 1000.0 / counterHz_;
  if (const Renderer3D* renderer = parts_->renderer)
    ms -= renderer->stats().planMilliseconds + renderer->stats().submitMilliseconds;
  return std::max(ms, 0.0);
}

// The output checks, the frame's costs and the stats line; `frameEnd` and `endNanoseconds` are 0
// when no window presented the frame (the frame then ends here).
void FrameLoop::CheckOutputs(uint64_t frameStart, uint64_t frameEnd, int64_t endNanoseconds,
                             uint64_t allocationsBefore, double simulationMilliseconds) {
  parts_->out.CheckWrites(parts_->systems.analytics);
  if (!parts_->window) {
    frameEnd = SDL_GetPerformanceCounter();
    if (stats_) endNanoseconds = MonotonicNanoseconds();
  }
  FrameStats& line = last_;
  line.frame = frame_;
  line.allocations.reset();
  if (stats_ && parts_->countAllocations)
    line.allocations = AllocationsSoFar(parts_->countAllocations) - allocationsBefore;
  line.endNanoseconds = endNanoseconds;
  line.frameMilliseconds = static_cast<double>(frameEnd - frameStart) * 1000.0 / counterHz_;
  line.simulationMilliseconds = simulationMilliseconds;
  line.drawCalls = parts_->renderer ? parts_->renderer->stats().drawCalls : 0;
  line.quality = parts_->renderer ? drawnAt_ : std::string_view();
  if (stats_) stats_->Write(line);
}

int FrameLoop::Finish() {
  if (status_) return *status_;
  ended_ = true;
  wake_.Hold(false);
  // Quit happens "at" the first frame that did not run: --frames N and a script's "N quit" both
  // end with frame N on the quit lines.
  if (trace_) trace_->SetFrame(frame_);
  world_.RunQuitHooks();
  world_.DestroyAll();
  // The progress is saved by now, whatever happened to the outputs.
  status_ = parts_->out.Finish(parts_->systems.analytics) ? kExitOk : kExitOutputIncomplete;
  return *status_;
}

}  // namespace cs::app
