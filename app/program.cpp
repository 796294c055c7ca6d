#include "app/program.h"

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app/game_session.h"
#include "app/game_world.h"
#include "app/level_watcher.h"
#include "app/run_outputs.h"
#include "app/touch_router.h"
#include "engine/anim/animation_library.h"
#include "engine/audio/audio_system.h"
#include "engine/content/builtin_components.h"
#include "engine/content/scene_manager.h"
#include "engine/content/template_library.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/scene_dump.h"
#include "engine/core/scene_object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/input/input_recorder.h"
#include "engine/input/input_script.h"
#include "engine/nav/navigation_system.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/analytics_system.h"
#include "engine/platform/haptics.h"
#include "engine/platform/sdl_window.h"
#include "engine/render/debug_overlay.h"
#include "engine/render/gl_program.h"
#include "engine/render/renderer_3d.h"
#include "engine/store/key_value_store.h"
#include "engine/store/store_system.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_system.h"
#include "game/flow/game_manager.h"
#include "game/game_components.h"

namespace cs::app {
namespace {

// Set by SIGINT/SIGTERM; the frame loop reads it at the start of every frame.
std::atomic<bool> gStopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void OnStopSignal(int) {
  gStopRequested.store(true, std::memory_order_relaxed);
}

// Runs before anything else: a stop that arrives while the content loads must end the run
// cleanly, not kill it with outputs half-written. A launcher may start the program with the
// stop signals blocked so that none is lost before this point; unblocking delivers one that is
// pending.
void InstallStopHandlers() {
  gStopRequested = false;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigset_t stops;
  sigemptyset(&stops);
  for (const int signal : {SIGINT, SIGTERM}) {
    sigaction(signal, &action, nullptr);
    sigaddset(&stops, signal);
  }
  sigprocmask(SIG_UNBLOCK, &stops, nullptr);
}

std::string DefaultDataDir() {
  char* pref = SDL_GetPrefPath("curveshot", "curveshot");
  std::string dir = pref ? pref : "./curveshot-data";
  SDL_free(pref);
  return dir;
}

// "" when the scene's game can start at `options.level` (if given); otherwise why not.
std::string CheckLevels(const Options& options, const GameContent& content) {
  const curveshot::GameManager* game = curveshot::GameManager::Instance();
  if (!game) return {};  // content without the game (test scenes) plays as it is
  const int count = static_cast<int>(game->m_Levels.size());
  if (count == 0) {
    return content.sceneList.front() + ": m_Levels of '" + game->object().Path() +
           "' (GameManager) is empty; list at least one level template there";
  }
  if (options.level && (*options.level < 0 || *options.level >= count)) {
    return "--level " + std::to_string(*options.level) + ": the game has levels 0 to " +
           std::to_string(count - 1);
  }
  return {};
}

// Bullet allocates with malloc behind operator new; its own counter makes up the difference.
uint64_t AllocationsSoFar(AllocationCounter countAllocations) {
  return (countAllocations ? countAllocations() : 0) + PhysicsWorld::BulletAllocationCount();
}

}  // namespace

int Run(const Options& options, AllocationCounter countAllocations, const RunHooks& hooks) {
  InstallStopHandlers();
  // Before the content is read: a level file saved from here on is newer than what is loaded.
  const int64_t contentReadAt = options.watch ? FileClockNow() : 0;
  // Content first: a game that cannot load its scene refuses to start before writing anything.
  GameContent content;
  std::vector<std::string> contentErrors;
  const std::string contentDir =
      options.contentDir.empty() ? DefaultContentDir() : options.contentDir;
  if (!content.Load(contentDir, contentErrors)) {
    for (const std::string& e : contentErrors)
      std::fprintf(stderr, "curveshot: %s\n", e.c_str());
    return kExitRefused;
  }
  // Stopped while loading: nothing has been written yet, and nothing will be.
  if (gStopRequested.load()) return kExitOk;

  // From here on a stop ends the run at the first frame, with the quit hooks, like a quit.
  RunOutputs out;
  const std::string dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
  std::string error;
  if (!out.Open(options, dataDir, error)) {
    std::fprintf(stderr, "curveshot: %s\n", error.c_str());
    return kExitRefused;
  }
  // A start refused from here on also takes back the outputs it opened.
  auto refuse = [&out](const std::string& message) {
    std::fprintf(stderr, "curveshot: %s\n", message.c_str());
    out.Discard();
    return kExitRefused;
  };
  std::unique_ptr<SdlWindow> window;
  if (!options.headless) {
    if (!DisplayAvailable())
      return refuse("no display found; run with --headless (or set SDL_VIDEODRIVER=offscreen)");
    SdlWindow::Result opened =
        SdlWindow::Open("Curveshot", options.width, options.height, options.recordPath.empty());
    if (!opened.window) return refuse(opened.error);
    window = std::move(opened.window);
  }

  // NOTE: held in an optional so that a start refused below can shut the world down (and join
  // the analytics worker, which writes to the trace) before the outputs go.
  std::optional<World> worldStorage;
  World& world = worldStorage.emplace(options.seed);
  world.input().SetScreenSize(
      {static_cast<float>(options.width), static_cast<float>(options.height)});
  GameSystemsConfig config;
  config.dataDir = dataDir;
  config.headless = options.headless;
  config.analytics = options.analytics;
  config.deterministic = options.fixedClock();
  // NOTE: SDL 2.26 (Debian 12) has no safe-area query (SDL_GetWindowSafeArea is SDL 3's), so on
  // the desktop the insets come from --safe-area only; an Android backend reads the display
  // cutout and the navigation bar and passes them here instead.
  config.safeArea.top = static_cast<float>(options.safeAreaTop);
  config.safeArea.bottom = static_cast<float>(options.safeAreaBottom);
  GameSystems systems = AddGameSystems(world, content, config);
  AudioSystem& audio = *systems.audio;
  if (TraceWriter* trace = out.trace()) {
    cs::Haptics::Of(world)->onVibrate = [trace] { trace->Haptic(); };
    // May run on the analytics worker thread; the trace writer takes lines from any thread.
    cs::AnalyticsSystem::Of(world)->onEvent = [trace](std::string_view event,
                                                      std::span<const AnalyticsParam> params) {
      trace->Analytics(event, params);
    };
  }
  // Drawing comes last in the render phase: the renderer, then the developer overlay on top.
  // A headless run has neither; the simulation does not depend on them.
  Renderer3D* renderer = nullptr;
  if (window) {
    // Shaders built once are kept as the driver's binaries: later starts link them directly.
    SetProgramCacheDir((std::filesystem::path(dataDir) / "shader-cache").string());
    renderer = &world.AddSystem(std::make_unique<Renderer3D>(contentDir, window->es()));
    DebugOverlay::Result overlay =
        DebugOverlay::Create(window->handle(), window->glContext(), window->es());
    if (overlay.overlay) {
      DebugOverlay& o = world.AddSystem(std::move(overlay.overlay));
      window->onEvent = [&o](const SDL_Event& e) { return o.ProcessEvent(e); };
    } else {
      log::Warn("{}; running without it", overlay.error);
    }
  }
  systems.scenes->LoadScene(world, 0, contentErrors);  // loaded and checked above
  if (const std::string levels = CheckLevels(options, content); !levels.empty()) {
    worldStorage.reset();
    return refuse(levels);
  }
  if (options.level) {
    // In range: CheckLevels said so.
    if (curveshot::GameManager* game = curveshot::GameManager::Instance())
      game->OverrideStartLevel(*options.level);
  }

  std::optional<LevelWatcher> watcher;
  if (options.watch) watcher.emplace(content, *systems.scenes, contentReadAt);

  InputRecorder* recorder = out.recorder();
  TouchRouter router(world.input(), recorder);
  std::optional<ScriptedInput> script;
  if (std::optional<InputScript> parsed = out.TakeScript()) script.emplace(std::move(*parsed));
  TraceWriter* trace = out.trace();
  LineFile* dump = out.dump();
  StatsWriter* stats = out.stats();
  bool pendingResume = false;
  if (window) {
    window->onPause = [&world, &audio, recorder, &pendingResume](bool paused) {
      if (paused && recorder) recorder->Background(world.time().frameCount() + 1);
      if (paused) audio.Pause();  // safe from SDL's event thread; Resume is main-thread only
      world.RunPauseHooks(paused);
      if (paused) pendingResume = false;  // the device tells us when it is back
      if (!paused) audio.Resume();
    };
  }

  std::vector<int64_t> dumpAt = options.dumpAt;
  std::sort(dumpAt.begin(), dumpAt.end());
  std::vector<DeviceTouch> touches;
  touches.reserve(64);
  StateFields state;
  uint64_t lastCounter = SDL_GetPerformanceCounter();
  const double counterHz = static_cast<double>(SDL_GetPerformanceFrequency());

  int64_t frame = 0;
  for (; !options.frames || frame < *options.frames; ++frame) {
    const uint64_t frameStart = SDL_GetPerformanceCounter();
    const uint64_t allocationsBefore = stats ? AllocationsSoFar(countAllocations) : 0;
    if (trace) trace->SetFrame(frame);
    if (hooks.beforeFrame) hooks.beforeFrame(frame);
    if (pendingResume) {
      pendingResume = false;
      world.RunPauseHooks(false);
      audio.Resume();
    }
    world.input().BeginFrame();
    bool quit = gStopRequested.load();
    if (script) {
      for (const ScriptEvent& e : script->Take(frame)) {
        const glm::vec2 px = glm::vec2(e.x, e.y) * world.input().screenSize();
        switch (e.command) {
          case ScriptCommand::kDown:
            router.Apply({DeviceTouch::Kind::kDown, 0, px}, frame);
            break;
          case ScriptCommand::kMove:
            router.Apply({DeviceTouch::Kind::kMove, 0, px}, frame);
            break;
          case ScriptCommand::kUp:
            router.Apply({DeviceTouch::Kind::kUp, 0, world.input().position()}, frame);
            break;
          case ScriptCommand::kBackground:
            if (recorder) recorder->Background(frame);
            audio.Pause();
            world.RunPauseHooks(true);
            pendingResume = true;
            break;
          case ScriptCommand::kQuit:
            quit = true;
            break;
        }
      }
    }
    if (window) {
      if (!window->PumpEvents(touches)) quit = true;
      for (const DeviceTouch& t : touches)
        router.Apply(t, frame);
      const glm::ivec2 size = window->size();
      if (!recorder) world.input().SetScreenSize(size);
      renderer->SetFramebufferSize(size);
    }
    if (quit) {
      if (recorder) recorder->Quit(frame);
      break;
    }

    const uint64_t now = SDL_GetPerformanceCounter();
    const float realDelta = static_cast<float>(static_cast<double>(now - lastCounter) / counterHz);
    lastCounter = now;
    const float delta = options.fixedClock() ? Time::kFixedDelta : realDelta;
    // Between frames: a reload swaps the scene before this frame's hooks run.
    if (watcher) watcher->Update(world, delta);
    world.RunFrame(delta);

    if (trace && world.statePublisher) {
      state.Clear();
      world.statePublisher(state);
      trace->PublishState(state);
    }
    uint64_t frameEnd = 0;  // before the frame-rate sleep
    if (dump && std::binary_search(dumpAt.begin(), dumpAt.end(), frame))
      dump->WriteLine(DumpScene(world));
    if (window) {
      // The render phase of RunFrame has drawn the frame into the back buffer.
      if (frame == options.screenshotFrame) {
        std::string shotError;
        if (!window->SaveScreenshot(options.screenshotPath, shotError))
          out.ScreenshotFailed(shotError);
      }
      window->Present();
      frameEnd = SDL_GetPerformanceCounter();
      // Without vsync (or in a fixed-step run, whose replay must play at normal speed) keep to
      // the target frame rate by sleeping off the rest of the frame.
      if (options.fixedClock() || !window->vsync()) {
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / counterHz;
        const double budget = 1.0 / world.time().targetFrameRate();
        if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
      }
    }
    out.CheckWrites(systems.analytics);
    if (stats) {
      FrameStats line;
      line.frame = frame;
      if (countAllocations)
        line.allocations = AllocationsSoFar(countAllocations) - allocationsBefore;
      if (!window) frameEnd = SDL_GetPerformanceCounter();
      line.frameMilliseconds = static_cast<double>(frameEnd - frameStart) * 1000.0 / counterHz;
      line.drawCalls = renderer ? renderer->stats().drawCalls : 0;
      stats->Write(line);
    }
  }

  // Quit happens "at" the first frame that did not run: --frames N and a script's "N quit" both
  // end with frame N on the quit lines.
  if (trace) trace->SetFrame(frame);
  world.RunQuitHooks();
  world.DestroyAll();
  // The progress is saved by now, whatever happened to the outputs.
  return out.Finish(systems.analytics) ? kExitOk : kExitOutputIncomplete;
}

int Main(int argc, const char* const* argv, AllocationCounter countAllocations) {
  ParseResult parsed = ParseOptions(argc, argv);
  if (parsed.exitCode >= 0) {
    std::fprintf(parsed.exitCode == 0 ? stdout : stderr, "%s\n", parsed.message.c_str());
    return parsed.exitCode;
  }
  return Run(parsed.options, countAllocations);
}

}  // namespace cs::app
