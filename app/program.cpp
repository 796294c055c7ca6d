#include "app/program.h"

#include <SDL.h>
#include <signal.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "app/frame_loop.h"
#include "app/game_session.h"
#include "app/game_world.h"
#include "app/level_watcher.h"
#include "app/run_outputs.h"
#include "app/save_file_guard.h"
#ifdef __EMSCRIPTEN__
#include "app/web_page.h"
#endif
#include "engine/anim/animation_library.h"
#include "engine/audio/audio_system.h"
#include "engine/content/builtin_components.h"
#include "engine/content/scene_manager.h"
#include "engine/content/template_library.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/input/input_recorder.h"
#include "engine/input/input_script.h"
#include "engine/nav/navigation_system.h"
#include "engine/platform/analytics_system.h"
#include "engine/platform/haptics.h"
#include "engine/platform/sdl_window.h"
#include "engine/render/debug_overlay.h"
#include "engine/render/gl_program.h"
#include "engine/render/quality_settings.h"
#include "engine/render/renderer_3d.h"
#include "engine/store/key_value_store.h"
#include "engine/store/store_system.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_system.h"
#include "game/flow/game_manager.h"
#include "game/game_components.h"

namespace cs::app {
namespace {

// Set by SIGINT, SIGTERM and SIGHUP (the terminal closed under a desktop run); the frame loop
// reads it at the start of every frame.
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
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    sigaction(signal, &action, nullptr);
    sigaddset(&stops, signal);
  }
  sigprocmask(SIG_UNBLOCK, &stops, nullptr);
}

std::string DefaultDataDir() {
#ifdef __EMSCRIPTEN__
  return "/data";  // the page mounts IndexedDB there (app/web/pre.js)
#else
  char* pref = SDL_GetPrefPath("curveshot", "curveshot");
  std::string dir = pref ? pref : "./curveshot-data";
  SDL_free(pref);
  return dir;
#endif
}

// --levels: the game plays these templates instead of its authored list. "" or why it cannot (a
// template that does not load, named by the loader's message).
std::string ReplaceLevels(const Options& options, const GameContent& content) {
  if (options.levels.empty()) return {};
  curveshot::GameManager* game = curveshot::GameManager::Instance();
  if (!game) return "--levels: " + content.sceneList.front() + " has no GameManager to play them";
  std::vector<std::string> errors;
  std::vector<TemplateRef> levels;
  for (const std::string& path : options.levels)
    levels.push_back({path, content.library->Load(path, errors)});
  if (!errors.empty()) return "--levels: " + errors.front();
  game->m_Levels = std::move(levels);
  return {};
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

// Opens the game's window into `window`; "" or why it cannot.
std::string OpenWindow(const Options& options, std::unique_ptr<SdlWindow>& window) {
  if (!DisplayAvailable())
    return "no display found; run with --headless (or set SDL_VIDEODRIVER=offscreen)";
#ifdef __EMSCRIPTEN__
  constexpr GlProfile kProfile = GlProfile::kEs30;  // WebGL 2
#else
  constexpr GlProfile kProfile = GlProfile::kCore33;
#endif
  SdlWindow::Result opened = SdlWindow::Open("Curveshot", options.width, options.height,
                                             options.recordPath.empty(), kProfile);
  if (!opened.window) return opened.error;
  window = std::move(opened.window);
  return {};
}

}  // namespace

Started Start(const Options& options, AllocationCounter countAllocations, const RunHooks& hooks) {
  InstallStopHandlers();
  // Everything opened here goes to the loop, which owns it until the run ends.
  auto parts = std::make_unique<FrameLoop::Parts>();
  parts->options = options;
  parts->countAllocations = countAllocations;
  parts->hooks = hooks;
  parts->stopRequested = &gStopRequested;
  // Before the content is read: a level file saved from here on is newer than what is loaded.
  const int64_t contentReadAt = options.watch ? FileClockNow() : 0;
  // Content first: a game that cannot load its scene refuses to start before writing anything.
  GameContent& content = parts->content;
  std::vector<std::string> contentErrors;
  const std::string contentDir =
      options.contentDir.empty() ? DefaultContentDir() : options.contentDir;
  // The window opens while the content loads: each takes tens of milliseconds before the first
  // frame, and neither needs the other. Until the loader is joined this thread touches nothing
  // the loader uses (worlds, handles, registries): it only opens the window.
  std::unique_ptr<SdlWindow>& window = parts->window;
  std::string windowError;
  {
    bool contentLoaded = false;
    auto load = [&] { contentLoaded = content.Load(contentDir, contentErrors); };
#ifdef __EMSCRIPTEN__
    load();  // the page's build runs one thread
#else
    std::jthread loader;
    if (!options.headless)
      loader = std::jthread(load);
    else
      load();
#endif
    if (!options.headless) windowError = OpenWindow(options, window);
#ifndef __EMSCRIPTEN__
    if (loader.joinable()) loader.join();
#endif
    if (content.library) content.library->AdoptCallingThread();
    if (!contentLoaded) {
      for (const std::string& e : contentErrors)
        std::fprintf(stderr, "curveshot: %s\n", e.c_str());
      return {nullptr, kExitRefused};
    }
  }
  // Stopped while loading: nothing has been written yet, and nothing will be.
  if (gStopRequested.load()) return {nullptr, kExitOk};

  // From here on a stop ends the run at the first frame, with the quit hooks, like a quit.
  RunOutputs& out = parts->out;
  const std::string dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
  std::string error;
  if (!out.Open(options, dataDir, error)) {
    std::fprintf(stderr, "curveshot: %s\n", error.c_str());
    return {nullptr, kExitRefused};
  }
  // A start refused from here on also takes back the outputs it opened.
  auto refuse = [&out](const std::string& message) {
    std::fprintf(stderr, "curveshot: %s\n", message.c_str());
    out.Discard();
    return Started{nullptr, kExitRefused};
  };
  if (!windowError.empty()) return refuse(windowError);

  // NOTE: held in an optional so that a start refused below can shut the world down (and join
  // the analytics worker, which writes to the trace) before the outputs go.
  std::optional<World>& worldStorage = parts->world;
  World& world = worldStorage.emplace(options.seed);
  world.input().SetScreenSize(
      {static_cast<float>(options.width), static_cast<float>(options.height)});
  GameSystemsConfig config;
  config.dataDir = dataDir;
  config.headless = options.headless;
  config.analytics = options.analytics;
  config.deterministic = options.fixedClock();
  // The player waits for the first frame, not for sounds the menu does not play: a window's run
  // decodes them after its first present (frame_loop.cpp), always at that same point, so a
  // fixed-clock run does not depend on how long they took. Headless runs decode them here.
  config.preloadSounds = options.headless;
  // NOTE: SDL 2.26 (Debian 12) has no safe-area query (SDL_GetWindowSafeArea is SDL 3's), so on
  // the desktop the insets come from --safe-area only; an Android backend reads the display
  // cutout and the navigation bar and passes them here instead.
  config.safeArea.top = static_cast<float>(options.safeAreaTop);
  config.safeArea.bottom = static_cast<float>(options.safeAreaBottom);
  GameSystems& systems = parts->systems;
  systems = AddGameSystems(world, content, config);
  if (TraceWriter* trace = out.trace()) {
    cs::Haptics::Of(world)->onVibrate = [trace] { trace->Haptic(); };
    // May run on the analytics worker thread; the trace writer takes lines from any thread.
    cs::AnalyticsSystem::Of(world)->onEvent = [trace](std::string_view event,
                                                      std::span<const AnalyticsParam> params) {
      trace->Analytics(event, params);
    };
  }
  // Before the renderer: its first shadow map is sized for this tier. "auto" starts at the best
  // and the frame loop steps it down.
  const QualityTier* quality = QualitySettings::Find(options.qualityTier());
  QualitySettings::SetCurrent(quality ? *quality : QualitySettings::Tiers()[0]);
  // Drawing comes last in the render phase: the renderer, then the developer overlay on top.
  // A headless run has neither; the simulation does not depend on them.
  Renderer3D*& renderer = parts->renderer;
  if (window) {
    // Shaders built once are kept as the driver's binaries: later starts link them directly.
    SetProgramCacheDir((std::filesystem::path(dataDir) / kShaderCacheDirName).string());
    renderer = &world.AddSystem(std::make_unique<Renderer3D>(contentDir, window->es()));
    DebugOverlay::Result overlay =
        DebugOverlay::Create(window->handle(), window->glContext(), window->es());
    if (overlay.overlay) {
      DebugOverlay& o = world.AddSystem(std::move(overlay.overlay));
      o.SetInspectorOpen(options.inspector);
      window->onEvent = [&o](const SDL_Event& e) { return o.ProcessEvent(e); };
    } else {
      log::Warn("{}; running without it", overlay.error);
    }
  }
  systems.scenes->LoadScene(world, 0, contentErrors);  // loaded and checked above
  if (const std::string levels = ReplaceLevels(options, content); !levels.empty()) {
    worldStorage.reset();
    return refuse(levels);
  }
  if (const std::string levels = CheckLevels(options, content); !levels.empty()) {
    worldStorage.reset();
    return refuse(levels);
  }
  if (options.level) {
    // In range: CheckLevels said so.
    if (curveshot::GameManager* game = curveshot::GameManager::Instance())
      game->OverrideStartLevel(*options.level);
  }

  if (options.watch) parts->watcher.emplace(content, *systems.scenes, contentReadAt);
  return {std::make_unique<FrameLoop>(std::move(parts)), kExitOk};
}

int Run(const Options& options, AllocationCounter countAllocations, const RunHooks& hooks) {
  Started started = Start(options, countAllocations, hooks);
  if (!started.loop) return started.status;
#ifdef __EMSCRIPTEN__
  // A page has no exit status: the outputs' errors are on the console.
  RunInPage(std::move(started.loop));
  return kExitOk;  // not reached
#else
  FrameLoop& loop = *started.loop;
  while (loop.Step()) {
  }
  return loop.Finish();
#endif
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
