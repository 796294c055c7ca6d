#include "app/program.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "app/game_session.h"
#include "app/game_world.h"
#include "app/touch_router.h"
#include "engine/anim/animation_library.h"
#include "engine/audio/audio_system.h"
#include "engine/content/builtin_components.h"
#include "engine/content/scene_manager.h"
#include "engine/content/template_library.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/scene_dump.h"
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
#include "engine/render/renderer_3d.h"
#include "engine/store/key_value_store.h"
#include "engine/store/store_system.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_system.h"
#include "game/flow/game_manager.h"
#include "game/game_components.h"

namespace cs::app {
namespace {

std::atomic<bool> gStopRequested{false};

extern "C" void OnStopSignal(int) {
  gStopRequested = true;
}

// Files this run created, removed again if a later step fails, so a refused start leaves nothing.
class CreatedFiles {
 public:
  void Add(const std::string& path) { paths_.push_back(path); }
  void RemoveAll() {
    std::error_code ec;
    for (const auto& p : paths_)
      std::filesystem::remove(p, ec);
    paths_.clear();
  }

 private:
  std::vector<std::string> paths_;
};

std::string DefaultDataDir() {
  char* pref = SDL_GetPrefPath("curveshot", "curveshot");
  std::string dir = pref ? pref : "./curveshot-data";
  SDL_free(pref);
  return dir;
}

// Creates the directory if needed and proves that a file can be written there.
bool CheckDataDir(const std::string& dir, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    error = "data directory '" + dir + "' cannot be created: " + ec.message();
    return false;
  }
  if (!fs::is_directory(dir, ec)) {
    error = "data directory '" + dir + "' is not a directory";
    return false;
  }
  const fs::path probe = fs::path(dir) / ".curveshot-write-test";
  {
    std::ofstream out(probe);
    if (!(out << "ok") || !out.flush()) {
      error = "data directory '" + dir + "' is not writable";
      return false;
    }
  }
  fs::remove(probe, ec);
  return true;
}

struct Outputs {
  std::string dataDir;
  std::unique_ptr<TraceWriter> trace;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> dump{nullptr, &std::fclose};
  InputRecorder recorder;
  std::optional<InputScript> script;
};

bool OpenOutputs(const Options& o, Outputs& out, std::string& error) {
  CreatedFiles created;
  auto fail = [&](std::string message) {
    created.RemoveAll();
    error = std::move(message);
    return false;
  };
  if (!o.inputPath.empty()) {
    ScriptResult script = LoadInputScript(o.inputPath);
    if (!script.ok()) return fail(script.error);
    out.script = std::move(script.script);
  }
  std::string dataError;
  if (!CheckDataDir(out.dataDir, dataError)) return fail(dataError);
  if (!o.tracePath.empty()) {
    TraceResult trace = TraceWriter::Open(o.tracePath);
    if (!trace.writer) return fail(trace.error);
    out.trace = std::move(trace.writer);
    created.Add(o.tracePath);
  }
  if (!o.dumpPath.empty()) {
    out.dump.reset(std::fopen(o.dumpPath.c_str(), "wb"));
    if (!out.dump) return fail(o.dumpPath + ": cannot write dump: " + std::strerror(errno));
    created.Add(o.dumpPath);
  }
  if (!o.recordPath.empty()) {
    InputRecorder::Result rec = InputRecorder::Open(o.recordPath);
    if (!rec.ok()) return fail(rec.error);
    out.recorder = std::move(rec.recorder);
    out.recorder.Comment("replay: curveshot --input " + o.recordPath + " --seed " +
                         std::to_string(o.seed) + " --width " + std::to_string(o.width) +
                         " --height " + std::to_string(o.height));
  }
  return true;
}

}  // namespace

int Run(const Options& options) {
  // Content first: a game that cannot load its scene refuses to start before writing anything.
  GameContent content;
  std::vector<std::string> contentErrors;
  const std::string contentDir =
      options.contentDir.empty() ? DefaultContentDir() : options.contentDir;
  if (!content.Load(contentDir, contentErrors)) {
    for (const std::string& e : contentErrors)
      std::fprintf(stderr, "curveshot: %s\n", e.c_str());
    return 2;
  }

  Outputs out;
  out.dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
  std::string error;
  if (!OpenOutputs(options, out, error)) {
    std::fprintf(stderr, "curveshot: %s\n", error.c_str());
    return 2;
  }
  std::unique_ptr<SdlWindow> window;
  if (!options.headless) {
    if (!DisplayAvailable()) {
      std::fprintf(stderr,
                   "curveshot: no display found; run with --headless (or set "
                   "SDL_VIDEODRIVER=offscreen)\n");
      return 2;
    }
    SdlWindow::Result opened =
        SdlWindow::Open("Curveshot", options.width, options.height, options.recordPath.empty());
    if (!opened.window) {
      std::fprintf(stderr, "curveshot: %s\n", opened.error.c_str());
      return 2;
    }
    window = std::move(opened.window);
  }
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);

  World world(options.seed);
  world.input().SetScreenSize(
      {static_cast<float>(options.width), static_cast<float>(options.height)});
  GameSystemsConfig config;
  config.dataDir = out.dataDir;
  config.headless = options.headless;
  config.analytics = options.analytics;
  config.deterministic = options.fixedClock();
  GameSystems systems = AddGameSystems(world, content, config);
  AudioSystem& audio = *systems.audio;
  if (out.trace) {
    cs::Haptics::Of(world)->onVibrate = [trace = out.trace.get()] { trace->Haptic(); };
    // May run on the analytics worker thread; the trace writer takes lines from any thread.
    cs::AnalyticsSystem::Of(world)->onEvent =
        [trace = out.trace.get()](std::string_view event, std::span<const AnalyticsParam> params) {
          trace->Analytics(event, params);
        };
  }
  // Drawing comes last in the render phase: the renderer, then the developer overlay on top.
  // A headless run has neither; the simulation does not depend on them.
  Renderer3D* renderer = nullptr;
  if (window) {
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
  if (options.level) {
    curveshot::GameManager* game = curveshot::GameManager::Instance();
    if (game && !game->OverrideStartLevel(*options.level)) {
      std::fprintf(stderr, "curveshot: --level %d: the game has levels 0 to %d\n", *options.level,
                   static_cast<int>(game->m_Levels.size()) - 1);
      // A refused start leaves no output behind.
      out.trace.reset();
      out.dump.reset();
      out.recorder = InputRecorder();
      std::error_code ec;
      for (const std::string* path : {&options.tracePath, &options.dumpPath, &options.recordPath})
        if (!path->empty()) std::filesystem::remove(*path, ec);
      return 2;
    }
  }

  InputRecorder* recorder = out.recorder.isOpen() ? &out.recorder : nullptr;
  TouchRouter router(world.input(), recorder);
  std::optional<ScriptedInput> script;
  if (out.script) script.emplace(std::move(*out.script));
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
    if (out.trace) out.trace->SetFrame(frame);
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
    world.RunFrame(options.fixedClock() ? Time::kFixedDelta : realDelta);

    if (out.trace && world.statePublisher) {
      state.Clear();
      world.statePublisher(state);
      out.trace->PublishState(state);
    }
    if (out.dump && std::binary_search(dumpAt.begin(), dumpAt.end(), frame)) {
      const std::string line = DumpScene(world);
      std::fprintf(out.dump.get(), "%s\n", line.c_str());
      std::fflush(out.dump.get());
    }
    if (window) {
      // The render phase of RunFrame has drawn the frame into the back buffer.
      if (frame == options.screenshotFrame) {
        std::string shotError;
        if (!window->SaveScreenshot(options.screenshotPath, shotError)) log::Error("{}", shotError);
      }
      window->Present();
      // Without vsync (or in a fixed-step run, whose replay must play at normal speed) keep to
      // the target frame rate by sleeping off the rest of the frame.
      if (options.fixedClock() || !window->vsync()) {
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / counterHz;
        const double budget = 1.0 / world.time().targetFrameRate();
        if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
      }
    }
  }

  // Quit happens "at" the first frame that did not run: --frames N and a script's "N quit" both
  // end with frame N on the quit lines.
  if (out.trace) out.trace->SetFrame(frame);
  world.RunQuitHooks();
  world.DestroyAll();
  if (out.trace) out.trace->Quit();
  return 0;
}

int Main(int argc, const char* const* argv) {
  ParseResult parsed = ParseOptions(argc, argv);
  if (parsed.exitCode >= 0) {
    std::fprintf(parsed.exitCode == 0 ? stdout : stderr, "%s\n", parsed.message.c_str());
    return parsed.exitCode;
  }
  return Run(parsed.options);
}

}  // namespace cs::app
