// Frame cost of the screen-space UI: layout, button input and draw-list building of a HUD-sized
// tree of 200 elements, against the 16.67 ms frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "alloc_counter.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_system.h"

namespace cs {
namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

std::string ContentDir() {
  return (std::filesystem::path(__FILE__).parent_path() / "../content").lexically_normal().string();
}

RectTransform* Place(SceneObject* o, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size) {
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return rt;
}

// 20 rows under one canvas, each a panel with a filled bar, an icon, a label and a button with
// its own label, plus a few plain images: 200 UI objects, 40 of them texts, 20 buttons.
void BuildHud(World& world) {
  SceneObject* canvas = world.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  for (int row = 0; row < 20; ++row) {
    SceneObject* panel = world.CreateObject("Row " + std::to_string(row), canvas);
    Place(panel, {0, 1}, {1, 1}, {0, -60.0f - 90.0f * row}, {-40, 80});
    panel->AddComponent<UiImage>()->color = {0, 0, 0, 0.4f};
    SceneObject* bar = world.CreateObject("Bar", panel);
    Place(bar, {0, 0}, {0.5f, 1}, {0, 0}, {0, -20});
    auto* fill = bar->AddComponent<UiImage>();
    fill->type = ImageType::kFilled;
    fill->fillMethod = row % 2 ? FillMethod::kRadial360 : FillMethod::kHorizontal;
    fill->fillAmount = 0.3f + 0.03f * row;
    SceneObject* icon = world.CreateObject("Icon", panel);
    Place(icon, {0.55f, 0.5f}, {0.55f, 0.5f}, {0, 0}, {60, 60});
    icon->AddComponent<UiImage>();
    SceneObject* label = world.CreateObject("Label", panel);
    Place(label, {0.6f, 0}, {0.8f, 1}, {0, 0}, {0, 0});
    label->AddComponent<Text>()->SetText("LEVEL " + std::to_string(row + 1));
    SceneObject* button = world.CreateObject("Button", panel);
    Place(button, {0.82f, 0.1f}, {1, 0.9f}, {0, 0}, {0, 0});
    button->AddComponent<UiImage>();
    button->AddComponent<Button>();
    SceneObject* caption = world.CreateObject("Caption", button);
    Place(caption, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* text = caption->AddComponent<Text>();
    text->SetText("GO");
    text->alignment = TextAnchor::kMiddleCenter;
    text->raycastTarget = false;
    for (int k = 0; k < 3; ++k) {
      SceneObject* dot = world.CreateObject("Dot", panel);
      Place(dot, {0.5f, 0}, {0.5f, 0}, {20.0f * k, 10}, {12, 12});
      dot->AddComponent<UiImage>()->color = {1, 0.8f, 0, 1};
    }
  }
}

struct Hud {
  World world;
  UiSystem& ui;
  Hud() : ui(world.AddSystem(std::make_unique<UiSystem>(world, ContentDir()))) {
    world.input().SetScreenSize({1080, 2340});
    BuildHud(world);
    world.RunFrame(1.0f / 60);  // first frames: fonts, glyphs, draw-list capacity
    world.RunFrame(1.0f / 60);
  }
};

void Report(benchmark::State& state, double seconds, uint64_t allocs) {
  const double frames = static_cast<double>(state.iterations());
  const double usPerFrame = seconds * 1e6 / frames;
  state.counters["us/frame"] = usPerFrame;
  state.counters["frame_fraction"] = usPerFrame / (kFrameMs * 1000.0);
  state.counters["allocs/frame"] = static_cast<double>(allocs) / frames;
}

// Times the UI system's update alone, once per iteration, and reports the draw list it built.
void TimeUiUpdates(benchmark::State& state, Hud& hud) {
  double seconds = 0;
  const uint64_t allocsBefore = bench::AllocationCount();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    hud.ui.Update();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  Report(state, seconds, bench::AllocationCount() - allocsBefore);
  state.counters["vertices"] = static_cast<double>(hud.ui.drawList().vertices.size());
  state.counters["batches"] = static_cast<double>(hud.ui.drawList().batches.size());
}

// The UI system's whole render-phase work: input, layout of 200 elements, draw list.
void BM_UiFrame200(benchmark::State& state) {
  Hud hud;
  TimeUiUpdates(state, hud);
}
BENCHMARK(BM_UiFrame200);

// The same with a finger held on a button, so every frame also hit-tests and tints.
void BM_UiFrame200TouchHeld(benchmark::State& state) {
  Hud hud;
  auto* button = hud.world.Find("Canvas/Row 3/Button")->GetComponent<RectTransform>();
  const Vec2 at = button->screenRect().center();
  hud.world.input().BeginFrame();
  hud.world.input().TouchDown(0, at);
  hud.ui.Update();
  hud.world.input().BeginFrame();
  double seconds = 0;
  const uint64_t allocsBefore = bench::AllocationCount();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    hud.world.input().TouchMove(0, at);
    hud.ui.Update();
    benchmark::DoNotOptimize(hud.ui.IsPointerOverUi(0));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  Report(state, seconds, bench::AllocationCount() - allocsBefore);
}
BENCHMARK(BM_UiFrame200TouchHeld);

// Baseline for the ratio: a whole world frame of the same scene, UI included.
void BM_WorldFrameWithUi200(benchmark::State& state) {
  Hud hud;
  double seconds = 0;
  const uint64_t allocsBefore = bench::AllocationCount();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    hud.world.RunFrame(1.0f / 60);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  Report(state, seconds, bench::AllocationCount() - allocsBefore);
}
BENCHMARK(BM_WorldFrameWithUi200);

// Text churn: one label changes every frame (a counter), the rest stay.
void BM_UiFrame200OneLabelChanging(benchmark::State& state) {
  Hud hud;
  auto* label = hud.world.Find("Canvas/Row 0/Label")->GetComponent<Text>();
  int n = 0;
  double seconds = 0;
  const uint64_t allocsBefore = bench::AllocationCount();
  for (auto _ : state) {
    label->text.back() = static_cast<char>('0' + (n++ % 10));  // same length: no reallocation
    const auto t0 = std::chrono::steady_clock::now();
    hud.ui.Update();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  Report(state, seconds, bench::AllocationCount() - allocsBefore);
}
BENCHMARK(BM_UiFrame200OneLabelChanging);

void OutlineEveryText(SceneObject& o) {
  if (auto* text = o.GetComponent<Text>()) {
    text->outlineWidth = 6;
    text->shadowOffset = {0, -8};
  }
  for (size_t i = 0; i < o.childCount(); ++i)
    OutlineEveryText(*o.child(i));
}

// Outlined and shadowed labels (the HUD's titles): every one of the 40 texts drawn ten times
// from its cached glyphs (Arg 1) against the plain labels (Arg 0), in the same run.
void BM_UiFrame200Outlined(benchmark::State& state) {
  Hud hud;
  if (state.range(0)) {
    for (size_t i = 0; i < hud.world.rootCount(); ++i)
      OutlineEveryText(*hud.world.root(i));
    hud.ui.Update();  // the draw list grows to its new size once
  }
  TimeUiUpdates(state, hud);
}
BENCHMARK(BM_UiFrame200Outlined)->Arg(0)->Arg(1);

}  // namespace
}  // namespace cs
