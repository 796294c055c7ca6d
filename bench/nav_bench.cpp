// Cost of navigation: building one stage floor's mesh (budget 5 ms) and stepping crowds during
// play (the whole busy stage must fit in 1 % of a 16.67 ms frame), with the heap allocations of
// a steady-state frame, counting Detour's own allocator as well as operator new.
#include <benchmark/benchmark.h>
#include <recastnavigation/DetourAlloc.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/nav/navigation_agent.h"
#include "engine/nav/navigation_obstacle.h"
#include "engine/nav/navigation_surface.h"
#include "engine/nav/navigation_system.h"
#include "engine/render/mesh_renderer.h"

namespace cs {
namespace {

constexpr double kFrameSeconds = 1.0 / 60;
constexpr double kBuildBudgetSeconds = 0.005;

std::atomic<uint64_t> gDetourAllocations{0};
void* CountedDetourAlloc(size_t size, dtAllocHint) {
  gDetourAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size);
}
void DetourFree(void* p) {
  std::free(p);
}
uint64_t Allocations() {
  return bench::AllocationCount() + gDetourAllocations.load();
}

Vec3 PositionOf(const Component* c) {
  return c->object().transform().position();
}

void AddMesh(SceneObject* o, const char* mesh) {
  auto r = std::make_unique<MeshRenderer>();
  r->mesh.name = mesh;
  o->AddComponent(std::move(r));
}

// A stage: a 12 × 30 floor and six crates and drums standing on it.
struct Stage {
  World world;
  NavigationSystem& nav = world.AddSystem(std::make_unique<NavigationSystem>());
  NavigationSurface* floor = nullptr;
  std::vector<NavigationAgent*> agents;

  Stage() {
    dtAllocSetCustom(CountedDetourAlloc, DetourFree);
    SceneObject* stage = world.CreateObject("Stage 0");
    SceneObject* f = world.CreateObject("Floor", stage);
    f->transform().SetLocalScale({1.2f, 1, 3});
    AddMesh(f, "plane");
    floor = f->AddComponent<NavigationSurface>();
    const Vec3 spots[] = {{-3, 0, -9},  {3, 0, -5}, {-2, 0, -1},
                          {2.5f, 0, 3}, {-3, 0, 7}, {3, 0, 10}};
    for (const Vec3& p : spots) {
      SceneObject* o = world.CreateObject("Crate", stage);
      o->transform().SetPosition(p + Vec3(0, 0.5f, 0));
      o->transform().SetLocalScale({1.5f, 1, 1.5f});
      AddMesh(o, "box");
      o->AddComponent<NavigationObstacle>();
    }
  }
  void AddAgents(int count) {
    for (int i = 0; i < count; ++i) {
      SceneObject* o = world.CreateObject("Enemy " + std::to_string(i));
      o->transform().SetPosition(
          {-4.5f + 1.8f * static_cast<float>(i % 6), 0, -13 + 1.2f * static_cast<float>(i / 6)});
      agents.push_back(o->AddComponent<NavigationAgent>());
    }
  }
};

void ReportFrames(benchmark::State& state, double seconds, uint64_t allocations) {
  const double frames = static_cast<double>(state.iterations());
  state.counters["us/frame"] = seconds / frames * 1e6;
  state.counters["of_frame"] = seconds / frames / kFrameSeconds;
  state.counters["allocs/frame"] = static_cast<double>(allocations) / frames;
}

void BM_NavMeshBuildStage(benchmark::State& state) {
  Stage stage;
  double seconds = 0;
  const uint64_t before = Allocations();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!stage.floor->BuildNavMesh()) {
      state.SkipWithError("build failed");
      break;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  const double builds = static_cast<double>(state.iterations());
  state.counters["polygons"] = stage.floor->polygonCount();
  state.counters["of_budget_5ms"] = seconds / builds / kBuildBudgetSeconds;
  state.counters["of_frame"] = seconds / builds / kFrameSeconds;
  state.counters["allocs/build"] = static_cast<double>(Allocations() - before) / builds;
}
BENCHMARK(BM_NavMeshBuildStage)->Unit(benchmark::kMillisecond);

// Agents patrolling end to end: on arrival each turns back, so paths are planned now and then
// and everyone is always walking and avoiding the others.
void BM_CrowdPatrol(benchmark::State& state) {
  Stage stage;
  stage.floor->maxAgents = 32;
  stage.floor->BuildNavMesh();
  stage.AddAgents(static_cast<int>(state.range(0)));
  auto steer = [&] {
    for (NavigationAgent* a : stage.agents)
      if (!a->hasDestination() || a->arrived())
        a->SetDestination({PositionOf(a).x, 0, PositionOf(a).z < 0 ? 12.0f : -12.0f});
  };
  for (int i = 0; i < 600; ++i) {  // past the first planning and into steady walking
    steer();
    stage.world.RunFrame(kFrameSeconds);
  }
  double seconds = 0;
  const uint64_t before = Allocations();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    steer();
    stage.world.RunFrame(kFrameSeconds);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  ReportFrames(state, seconds, Allocations() - before);
}
BENCHMARK(BM_CrowdPatrol)->Arg(30)->Unit(benchmark::kMicrosecond);

// The busy stage's share: ten enemies chasing a player who keeps moving, so every agent asks
// for a new destination every frame (the worst case: the game's player mostly stands still).
void BM_CrowdChaseMovingTarget(benchmark::State& state) {
  Stage stage;
  stage.floor->BuildNavMesh();
  stage.AddAgents(static_cast<int>(state.range(0)));
  float t = 0;
  auto chase = [&] {
    t += static_cast<float>(kFrameSeconds);
    const Vec3 player{4 * std::sin(t), 0, 12 - 20 * (0.5f + 0.5f * std::sin(0.3f * t))};
    for (NavigationAgent* a : stage.agents)
      a->SetDestination(player);
  };
  for (int i = 0; i < 120; ++i) {
    chase();
    stage.world.RunFrame(kFrameSeconds);
  }
  double seconds = 0;
  const uint64_t before = Allocations();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    chase();
    stage.world.RunFrame(kFrameSeconds);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  ReportFrames(state, seconds, Allocations() - before);
}
BENCHMARK(BM_CrowdChaseMovingTarget)->Arg(10)->Unit(benchmark::kMicrosecond);

// Baseline for the frames above: the same world with its agents but no crowd stepping.
void BM_FrameWithoutNavigation(benchmark::State& state) {
  Stage stage;
  stage.AddAgents(static_cast<int>(state.range(0)));
  stage.world.RunFrame(kFrameSeconds);
  double seconds = 0;
  const uint64_t before = Allocations();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    stage.world.RunFrame(kFrameSeconds);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  ReportFrames(state, seconds, Allocations() - before);
}
BENCHMARK(BM_FrameWithoutNavigation)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cs
