// The rendered frame of the busy stage: the simulation's frame and then its drawing, as the
// program does it, at 540×960 on an offscreen GL context (Mesa's software renderer unless a GPU
// driver is there; set SDL_VIDEODRIVER=offscreen to run it without a display).
//
// Each measured frame is three calls, timed apart:
//  - the simulation: GameSession::Frame (every game-side phase, the UI's draw lists included);
//  - the renderer: Renderer3D::Render, the drawing through the main camera and then the UI;
//  - the developer overlay's render phase, closed as in a normal run (it runs no ImGui frame).
// Presenting the frame is left outside all three.
//
// Render preparation is the renderer's own CPU work in Render: planning (finding the renderers,
// culling, resolving materials), ordering and grouping the draw list, building the trail and
// particle vertices, and making the GL calls (binding, uniform uploads), up to the call into
// the GL library. What the GL driver does inside those calls is not render preparation.
// Instructions need the split, so they come from callgrind (tools/perf_report.sh runs this
// benchmark under it with a collection toggle on each of the three calls and subtracts the
// calls into the GL libraries); this machine's kernel offers no hardware instruction counter to
// read in-process. Natively the benchmark reports CPU times: the simulation's, the renderer's
// planning (RenderStats::planMilliseconds) and the whole Render call (driver included).
//
// CURVESHOT_FRAME_BENCH_FRAMES sets the number of measured frames (default 240; callgrind runs
// use fewer). They fall inside the busy stage's steady window: all ten enemies still running
// in, no disc has reached one.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <SDL.h>

#include "app/game_session.h"
#include "bench/alloc_counter.h"
#include "bench/started_session.h"
#include "engine/platform/gl_api.h"
#include "engine/platform/sdl_window.h"
#include "engine/render/debug_overlay.h"
#include "engine/render/renderer_3d.h"
#include "engine/ui/ui_system.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_controller.h"

namespace cs::bench {
namespace {

constexpr int kWidth = 540, kHeight = 960;

int MeasuredFrames() {
  const char* v = std::getenv("CURVESHOT_FRAME_BENCH_FRAMES");
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 240;
}

double Seconds(uint64_t from, uint64_t to) {
  return static_cast<double>(to - from) / static_cast<double>(SDL_GetPerformanceFrequency());
}

struct RenderedBusyStage {
  std::unique_ptr<SdlWindow> window;
  std::unique_ptr<app::GameSession> session;
  std::unique_ptr<Renderer3D> renderer;
  std::unique_ptr<DebugOverlay> overlay;

  // NOTE: the world goes first: its renderers and the renderer's GL objects both need the
  // context, which goes with the window, last.
  ~RenderedBusyStage() {
    session.reset();
    overlay.reset();
    renderer.reset();
  }
};

std::unique_ptr<RenderedBusyStage> Open(std::string& error) {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  auto s = std::make_unique<RenderedBusyStage>();
  SdlWindow::Result opened = SdlWindow::Open("frame bench", kWidth, kHeight, false);
  if (!opened.window) {
    error = "no GL context: " + opened.error;
    return nullptr;
  }
  s->window = std::move(opened.window);
  s->renderer = std::make_unique<Renderer3D>(app::DefaultContentDir(), s->window->es());
  s->renderer->SetFramebufferSize(s->window->size());
  DebugOverlay::Result overlay =
      DebugOverlay::Create(s->window->handle(), s->window->glContext(), s->window->es());
  s->overlay = std::move(overlay.overlay);
  s->session = StartedBusyStage();
  curveshot::LevelController& level = *curveshot::GameManager::Instance()->CurrentLevel();
  if (level.TrsBullet()->childCount() != 3 ||
      level.GetEStatusLevel() != curveshot::EStatusLevel::DOING) {
    error = "the busy stage did not come up with three discs in flight";
    return nullptr;
  }
  return s;
}

// Kept out of line and named, so that callgrind can toggle its collection on each call alone.
[[gnu::noinline]] void DrawFrame(Renderer3D& renderer, World& world) {
  const UiSystem* ui = world.GetSystem<UiSystem>();
  renderer.Render(world, ui ? &ui->drawList() : nullptr, ui ? &ui->worldDrawList() : nullptr);
}

[[gnu::noinline]] void DrawOverlay(DebugOverlay* overlay, World& world) {
  if (overlay) overlay->OnPhase(world, FramePhase::kRender);
}

void BM_RenderedBusyStage(benchmark::State& state) {
  std::string error;
  std::unique_ptr<RenderedBusyStage> s = Open(error);
  if (!s) {
    state.SkipWithError(error.c_str());
    return;
  }
  World& world = s->session->world();
  int i = 0;
  auto frame = [&](double* sim, double* render) {
    s->session->Move((++i & 1) ? 0.52f : 0.48f, 0.6f);
    const uint64_t t0 = SDL_GetPerformanceCounter();
    s->session->Frame();
    const uint64_t t1 = SDL_GetPerformanceCounter();
    DrawFrame(*s->renderer, world);
    DrawOverlay(s->overlay.get(), world);
    const uint64_t t2 = SDL_GetPerformanceCounter();
    s->window->Present();
    if (sim) *sim += Seconds(t0, t1);
    if (render) *render += Seconds(t1, t2);
  };
  // The first drawn frames build the static batches and upload the meshes and textures.
  for (int k = 0; k < 5; ++k)
    frame(nullptr, nullptr);
  double sim = 0, render = 0, plan = 0;
  uint64_t allocations = 0;
  for (auto _ : state) {
    const uint64_t before = AllocationCount();
    frame(&sim, &render);
    allocations += AllocationCount() - before;
    plan += s->renderer->stats().planMilliseconds * 1e-3;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["sim_us"] = sim / n * 1e6;
  state.counters["plan_us"] = plan / n * 1e6;
  state.counters["render_us"] = render / n * 1e6;
  state.counters["allocs/frame"] = static_cast<double>(allocations) / n;
  state.counters["drawCalls"] = s->renderer->stats().drawCalls;
}
BENCHMARK(BM_RenderedBusyStage)->Unit(benchmark::kMicrosecond)->Iterations(MeasuredFrames());

}  // namespace
}  // namespace cs::bench
