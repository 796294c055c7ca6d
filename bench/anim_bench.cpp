// Animation cost of a busy stage: 30 stick-figure rigs of the shipped content (a player, 20
// enemies, 9 hostages) updated every frame, steadily and with state changes going on.
//
// Reported per frame: "us/frame" (the animators' share: the world frame minus the same world
// with the animators switched off, both measured in this run), "frame%" (that share as a
// percentage of a 16.67 ms frame) and "allocs/frame".
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "engine/anim/animation_library.h"
#include "engine/anim/animator.h"
#include "engine/content/builtin_components.h"
#include "engine/content/instantiate.h"
#include "engine/content/template_library.h"
#include "engine/core/component_registry.h"
#include "engine/core/world.h"

namespace cs {
namespace {

constexpr double kFrameSeconds = 1.0 / 60;

std::string ContentDir() {
  return (std::filesystem::path(__FILE__).parent_path() / "../content").lexically_normal();
}

// Answers the throw's release event, as the game's thrower does.
class Thrower : public Component {
 public:
  CS_COMPONENT(Thrower)
  int shots = 0;
  bool OnMessage(std::string_view method) override {
    if (method != "Shoot") return false;
    ++shots;
    return true;
  }
};

struct Stage {
  ComponentRegistry registry;
  std::unique_ptr<TemplateLibrary> templates;
  World world;
  std::vector<Animator*> enemies, hostages;
  Animator* player = nullptr;

  explicit Stage(bool animated) {
    RegisterEngineComponents(registry);
    templates = std::make_unique<TemplateLibrary>(registry, ContentDir());
    AnimationLibrary::Shared().SetContentDir(ContentDir());
    std::vector<std::string> errors;
    const Template* rig = templates->Load("templates/rigs/stick_figure.json", errors);
    if (!rig) std::abort();
    const auto make = [&](const char* controller, float x, float z) {
      SceneObject* actor = world.CreateObject("Actor");
      actor->AddComponent<Thrower>();
      SceneObject* figure = Instantiate(world, *rig, actor);
      actor->transform().SetLocalPosition({x, 0, z});
      auto* animator = figure->GetComponent<Animator>();
      animator->controller.name = controller;
      animator->SetEnabled(animated);
      return animator;
    };
    player = make("player", 0, 0);
    for (int i = 0; i < 20; ++i)
      enemies.push_back(make("enemy", static_cast<float>(i % 5) - 2, 8.0f + i / 5));
    for (int i = 0; i < 9; ++i)
      hostages.push_back(make("hostage", static_cast<float>(i % 3) * 2 - 2, 6.0f + i / 3));
    for (Animator* e : enemies) {
      e->SetBool("idle", false);
      e->SetBool("run", true);
    }
    // Past every first-time cost: bone binding, the first transitions and fades.
    for (int i = 0; i < 120; ++i)
      world.RunFrame(static_cast<float>(kFrameSeconds));
  }

  // What a lively stage does to its animators over two seconds: throws, a boss flinch,
  // enemies stopping and starting, hostages freed and idling.
  void Drive(int64_t frame) {
    const int64_t t = frame % 120;
    if (t == 0) player->SetBool("attackR", true);
    if (t == 40) enemies[0]->SetTrigger("damaged_hand");
    if (t == 60) {
      for (size_t i = 0; i < enemies.size(); i += 2) {
        enemies[i]->SetBool("run", false);
        enemies[i]->SetBool("idle", true);
      }
      hostages[frame / 120 % hostages.size()]->SetBool("run", true);
    }
    if (t == 90)
      for (size_t i = 0; i < enemies.size(); i += 2) {
        enemies[i]->SetBool("idle", false);
        enemies[i]->SetBool("run", true);
      }
    if (t == 100) {
      Animator* h = hostages[frame / 120 % hostages.size()];
      h->SetBool("run", false);
      h->SetBool("idle", true);
    }
  }
};

double MeasureFrames(benchmark::State& state, Stage& stage, bool drive, uint64_t& allocs) {
  int64_t frame = 0;
  double seconds = 0;
  const uint64_t allocsBefore = bench::AllocationCount();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (drive) stage.Drive(frame++);
    stage.world.RunFrame(static_cast<float>(kFrameSeconds));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  allocs = bench::AllocationCount() - allocsBefore;
  return seconds / static_cast<double>(state.iterations());
}

// The same world with the animators disabled: what the frame costs without animation.
double BaselineFrameSeconds() {
  static const double baseline = [] {
    Stage stage(false);
    const int frames = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
      stage.world.RunFrame(static_cast<float>(kFrameSeconds));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
  }();
  return baseline;
}

void Report(benchmark::State& state, double frameSeconds, uint64_t allocs) {
  const double animation = frameSeconds - BaselineFrameSeconds();
  state.counters["us/frame"] = animation * 1e6;
  state.counters["frame%"] = animation / kFrameSeconds * 100;
  state.counters["baseline_us"] = BaselineFrameSeconds() * 1e6;
  state.counters["allocs/frame"] =
      static_cast<double>(allocs) / static_cast<double>(state.iterations());
}

void BM_ThirtyRigsSteady(benchmark::State& state) {
  Stage stage(true);
  uint64_t allocs = 0;
  const double frame = MeasureFrames(state, stage, false, allocs);
  Report(state, frame, allocs);
}
BENCHMARK(BM_ThirtyRigsSteady);

void BM_ThirtyRigsWithStateChanges(benchmark::State& state) {
  Stage stage(true);
  uint64_t allocs = 0;
  const double frame = MeasureFrames(state, stage, true, allocs);
  Report(state, frame, allocs);
  state.counters["throws"] = stage.player->object().parent()->GetComponent<Thrower>()->shots;
}
BENCHMARK(BM_ThirtyRigsWithStateChanges);

}  // namespace
}  // namespace cs
