// Frame cost of drawing a game-sized scene: 300 mesh renderers of 6 materials and 4 meshes,
// 2 particle systems, a UI of 40 quads, a shadow-casting sun, at 540×960 on an offscreen
// context (Mesa's software renderer unless a GPU driver is there). With and without static
// batching of the scenery, and with impact feedback: a boss's health bar as a world-space canvas
// and a shake and flash kept running. Set SDL_VIDEODRIVER=offscreen to run it without a display.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "alloc_counter.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/platform/gl_api.h"
#include "engine/platform/sdl_window.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer_3d.h"
#include "engine/render/screen_feedback.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_system.h"

namespace cs {
namespace {

constexpr int kWidth = 540, kHeight = 960;

struct Scene {
  std::unique_ptr<SdlWindow> window;
  std::unique_ptr<World> world;
  std::unique_ptr<Renderer3D> renderer;
  UiDrawList ui;
  UiWorldDrawList worldUi;  // empty unless the impacts are on
  bool impacts = false;

  ~Scene() {
    world.reset();
    renderer.reset();
  }
};

void AddMesh(World& w, SceneObject* parent, const char* mesh, const char* material, Vec3 p,
             Vec3 scale, bool isStatic) {
  SceneObject* o = w.CreateObject(mesh, parent);
  o->SetActive(false);
  o->transform().SetLocalPosition(p);
  o->transform().SetLocalScale(scale);
  auto* r = o->AddComponent<MeshRenderer>();
  r->mesh.name = mesh;
  r->material.name = material;
  r->isStatic = isStatic;
  o->SetActive(true);
}

void AddEffect(World& w, Vec3 p) {
  SceneObject* o = w.CreateObject("Sparks");
  o->SetActive(false);
  o->transform().SetPosition(p);
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->looping = true;
  ps->rateOverTime = 120;
  ps->maxParticles = 200;
  ps->startLifetime = {0.8f, 1.2f};
  ps->startSpeed = {1, 4};
  ps->gravityModifier = 0.5f;
  o->SetActive(true);
}

// Stand-ins for the HUD: a bar, icons and a few lines of glyph quads.
void BuildUi(UiDrawList& ui) {
  for (int i = 0; i < 40; ++i) {
    const float x = 20.0f + (i % 10) * 50.0f, y = 40.0f + (i / 10) * 60.0f;
    const uint32_t base = static_cast<uint32_t>(ui.vertices.size());
    const Color c{1, 1, 1, 0.8f};
    ui.vertices.push_back({{x, y}, {0, 0}, c});
    ui.vertices.push_back({{x + 40, y}, {1, 0}, c});
    ui.vertices.push_back({{x + 40, y + 40}, {1, 1}, c});
    ui.vertices.push_back({{x, y + 40}, {0, 1}, c});
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
      ui.indices.push_back(base + k);
  }
  // One batch for the bar and icons, one for the "text".
  ui.batches.push_back({nullptr, 0, 120, {}});
  ui.batches.push_back({nullptr, 120, 120, {}});
}

// A boss's health bar: backing, chip and fill, 1 cm units, above an actor 8 m ahead.
void BuildBossBar(UiWorldDrawList& bar) {
  const Color colours[] = {
      {0.03f, 0.02f, 0.04f, 0.95f}, {1, 0.96f, 0.9f, 1}, {0.92f, 0.17f, 0.14f, 1}};
  const float widths[] = {42, 35, 20};
  for (int i = 0; i < 3; ++i) {
    const uint32_t base = static_cast<uint32_t>(bar.list.vertices.size());
    const float w = widths[i], h = 3.8f - (i ? 0.7f : 0.0f);
    bar.list.vertices.push_back({{-21, -h}, {0, 0}, colours[i]});
    bar.list.vertices.push_back({{-21 + w, -h}, {1, 0}, colours[i]});
    bar.list.vertices.push_back({{-21 + w, h}, {1, 1}, colours[i]});
    bar.list.vertices.push_back({{-21, h}, {0, 1}, colours[i]});
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
      bar.list.indices.push_back(base + k);
  }
  bar.list.batches.push_back({nullptr, 0, 18, {}});
  const Mat4 place =
      glm::translate(Mat4(1), Vec3(0, 3.2f, 8)) * glm::scale(Mat4(1), Vec3(0.02f, -0.02f, 1));
  bar.canvases.push_back({place, 0, 18});
}

std::unique_ptr<Scene> BuildScene(bool staticBatching, bool impacts, std::string& error) {
  auto s = std::make_unique<Scene>();
  SdlWindow::Result opened = SdlWindow::Open("bench", kWidth, kHeight, false);
  if (!opened.window) {
    error = opened.error;
    return nullptr;
  }
  s->window = std::move(opened.window);
  s->world = std::make_unique<World>();
  World& w = *s->world;
  w.input().SetScreenSize({kWidth, kHeight});
  s->renderer = std::make_unique<Renderer3D>("/nonexistent", s->window->es());
  s->renderer->SetFramebufferSize(s->window->size());
  s->renderer->SetStaticBatching(staticBatching);
  const char* materials[] = {"stone", "wood", "grass", "metal", "cloth", "paint"};
  for (int i = 0; i < 6; ++i) {
    Material m;
    m.name = materials[i];
    m.color = {0.4f + 0.1f * i, 0.8f - 0.1f * i, 0.5f, 1};
    s->renderer->materials().Add(m);
  }

  SceneObject* cam = w.CreateObject("Main Camera");
  cam->SetTag(std::string(Camera::kMainTag));
  cam->transform().SetPosition({0, 6.5f, -7.5f});
  cam->transform().SetEulerAngles({28, 0, 0});
  cam->AddComponent<Camera>()->fieldOfView = 55;
  SceneObject* sun = w.CreateObject("Sun");
  sun->transform().SetEulerAngles({50, 35, 0});
  sun->AddComponent<Light>();

  // 240 pieces of static scenery on a 20 × 12 grid ahead of the camera, 60 moving actors.
  SceneObject* stage = w.CreateObject("Stage");
  const char* meshes[] = {"box", "cylinder", "sphere", "capsule"};
  for (int i = 0; i < 240; ++i) {
    const Vec3 p{-9.5f + (i % 20), 0.5f, 2.0f + (i / 20) * 2.5f};
    AddMesh(w, stage, meshes[i % 4], materials[i % 6], p, Vec3(0.6f), true);
  }
  for (int i = 0; i < 60; ++i) {
    const Vec3 p{-6.0f + (i % 12), 1.0f, 4.0f + (i / 12) * 4.0f};
    AddMesh(w, nullptr, "capsule", materials[i % 3], p, Vec3(0.5f), false);
  }
  AddEffect(w, {-2, 1, 6});
  AddEffect(w, {3, 1, 10});
  BuildUi(s->ui);
  s->impacts = impacts;
  if (impacts) BuildBossBar(s->worldUi);
  return s;
}

void Frame(Scene& s) {
  s.world->RunFrame(1.0f / 60);
  if (s.impacts) {
    // The strongest impact of the game, kept going: the shake restarts every frame.
    s.renderer->feedback().AddShake(44, 0.45f);
    s.renderer->feedback().AddFlash(0.45f, 0.3f);
  }
  s.renderer->Render(*s.world, &s.ui, &s.worldUi);
  gl::Finish();  // count the drawing itself, not just handing it to the driver
}

void BM_RenderGameStage(benchmark::State& state) {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  std::unique_ptr<Scene> scene = BuildScene(state.range(0) != 0, state.range(1) != 0, error);
  if (!scene) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  for (int i = 0; i < 5; ++i)
    Frame(*scene);  // batches built, buffers grown, particles at their steady count
  // Only the frames' own allocations count, not the benchmark loop's bookkeeping.
  uint64_t allocs = 0;
  double planMs = 0, submitMs = 0;
  for (auto _ : state) {
    const uint64_t before = bench::AllocationCount();
    Frame(*scene);
    allocs += bench::AllocationCount() - before;
    planMs += scene->renderer->stats().planMilliseconds;
    submitMs += scene->renderer->stats().submitMilliseconds;
  }
  const double frames = static_cast<double>(state.iterations());
  const RenderStats& stats = scene->renderer->stats();
  state.counters["drawCalls"] = stats.drawCalls;
  state.counters["shadowDrawCalls"] = stats.shadowDrawCalls;
  state.counters["uiDrawCalls"] = stats.uiDrawCalls;
  state.counters["instances"] = stats.instances;
  state.counters["particles"] = stats.particles;
  state.counters["allocsPerFrame"] = static_cast<double>(allocs) / frames;
  // CPU time of the renderer itself: planning (walk, cull, sort) and issuing the GL calls.
  state.counters["planMs"] = planMs / frames;
  state.counters["submitMs"] = submitMs / frames;
}
BENCHMARK(BM_RenderGameStage)
    ->ArgNames({"staticBatching", "impacts"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cs
