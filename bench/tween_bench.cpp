// Cost of the tween phase: many running tweens of mixed kinds, and create/kill churn.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"

namespace cs {
namespace {

constexpr float kFrame = 1.0f / 60;

// One tween phase, as the world runs it, without the rest of the frame.
void TweenPhase(World& world, TweenSystem& tweens) {
  world.time().BeginFrame(kFrame);
  tweens.OnPhase(world, FramePhase::kTweens);
}

constexpr const char* kKindNames[] = {"move", "rotate", "scale", "float", "path", "delayed call"};
constexpr int kKinds = 6;

// `kind` < 0: the six kinds in equal shares (move, rotate, scale, float, path, delayed call).
// All endless, so that every one of them runs in every measured frame. The objects sit under a
// parent, as level objects do, so world-space setters pay for the parent's transform.
void StartTweens(World& world, TweenSystem& tweens, int count, int kind,
                 std::vector<float>& floats) {
  SceneObject* root = world.CreateObject("Root");
  floats.assign(static_cast<size_t>(count), 0);
  const std::vector<Vec3> waypoints = {{1, 0, 1}, {2, 1, 3}, {0, 2, 5}, {-1, 0, 6}};
  for (int i = 0; i < count; ++i) {
    SceneObject* o = world.CreateObject("Tweened " + std::to_string(i), root);
    Transform& t = o->transform();
    const float duration = 1.0f + static_cast<float>(i % 7) * 0.25f;
    switch (kind < 0 ? i % kKinds : kind) {
      case 0:
        tweens.Move(t, {3, 1, 2}, duration).SetLoops(kInfiniteLoops, LoopType::kYoyo);
        break;
      case 1:
        tweens.Rotate(t, {0, 170, 20}, duration).SetLoops(kInfiniteLoops, LoopType::kYoyo);
        break;
      case 2:
        tweens.Scale(t, 2, duration).SetLoops(kInfiniteLoops, LoopType::kYoyo);
        break;
      case 3: {
        float* v = &floats[static_cast<size_t>(i)];
        tweens.To([v] { return *v; }, [v](float x) { *v = x; }, 1, duration)
            .SetLoops(kInfiniteLoops, LoopType::kYoyo);
        break;
      }
      case 4:
        tweens.MovePath(t, waypoints, duration)
            .SetResolution(10)
            .SetLookAt()
            .SetLoops(kInfiniteLoops, LoopType::kYoyo);
        break;
      default:
        tweens.DelayedCall(1e6f, [] {});
        break;
    }
  }
}

void RunTweenUpdate(benchmark::State& state, int kind) {
  World world;
  TweenSystem& tweens = world.AddSystem(std::make_unique<TweenSystem>());
  const int count = static_cast<int>(state.range(0));
  std::vector<float> floats;
  StartTweens(world, tweens, count, kind, floats);
  TweenPhase(world, tweens);  // every tween reads its start and builds its path
  const uint64_t allocsBefore = bench::AllocationCount();
  for (auto _ : state)
    TweenPhase(world, tweens);
  const double frames = static_cast<double>(state.iterations());
  state.counters["allocs/frame"] =
      static_cast<double>(bench::AllocationCount() - allocsBefore) / frames;
  state.counters["ns/tween"] =
      benchmark::Counter(frames * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["running"] = static_cast<double>(tweens.activeCount());
}

// 10,000 running tweens of mixed kinds: the headline figure.
void BM_TweenUpdate(benchmark::State& state) {
  RunTweenUpdate(state, -1);
}
BENCHMARK(BM_TweenUpdate)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same per kind, to see where the mixed figure comes from.
void BM_TweenUpdateOneKind(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(1));
  state.SetLabel(kKindNames[kind]);
  RunTweenUpdate(state, kind);
}
BENCHMARK(BM_TweenUpdateOneKind)
    ->ArgsProduct({{10000}, benchmark::CreateDenseRange(0, kKinds - 1, 1)})
    ->Unit(benchmark::kMicrosecond);

// A frame that starts and kills short-lived tweens (hit flashes, pops): once the pool has grown,
// creating tweens with pointer-sized captures allocates nothing either.
void BM_TweenChurn(benchmark::State& state) {
  World world;
  TweenSystem& tweens = world.AddSystem(std::make_unique<TweenSystem>());
  SceneObject* o = world.CreateObject("Popper");
  int calls = 0;
  const int perFrame = static_cast<int>(state.range(0));
  auto churn = [&] {
    for (int i = 0; i < perFrame; ++i) {
      tweens.Scale(o->transform(), 1.2f, 0.1f).SetId(i % 4).OnComplete([&calls] { ++calls; });
      tweens.DelayedCall(0.05f, [&calls] { ++calls; });
    }
    tweens.Kill(0);
    TweenPhase(world, tweens);
  };
  for (int warm = 0; warm < 30; ++warm)
    churn();
  const uint64_t allocsBefore = bench::AllocationCount();
  for (auto _ : state)
    churn();
  const double frames = static_cast<double>(state.iterations());
  state.counters["allocs/frame"] =
      static_cast<double>(bench::AllocationCount() - allocsBefore) / frames;
  state.counters["ns/created"] = benchmark::Counter(
      frames * perFrame * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_TweenChurn)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cs
