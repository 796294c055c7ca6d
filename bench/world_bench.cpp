// Frame cost of the scene core: updates of a busy scene, and object churn.
#include <benchmark/benchmark.h>

#include <string>

#include "alloc_counter.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace cs {
namespace {

// Does a little real work per update, like a typical game component reading its transform.
class Mover : public Component {
 public:
  CS_COMPONENT(Mover)
  float speed = 1;

 protected:
  void OnUpdate() override {
    Transform& t = transform();
    t.SetLocalPosition(t.localPosition() + Vec3(0, 0, speed * world().time().deltaTime()));
  }
};

class Counter : public Component {
 public:
  CS_COMPONENT(Counter)
  int32_t ticks = 0;

 protected:
  void OnUpdate() override { ++ticks; }
  void OnLateUpdate() override { ticks += 2; }
};

class Idle : public Component {
 public:
  CS_COMPONENT(Idle)
};

void BuildScene(World& world, int objects) {
  SceneObject* root = world.CreateObject("Root");
  for (int i = 0; i < objects; ++i) {
    SceneObject* o = world.CreateObject("Object " + std::to_string(i), root);
    o->AddComponent<Mover>();
    o->AddComponent<Counter>();
    o->AddComponent<Idle>();
  }
}

// 1,000 objects with 3 components each: one frame of the core loop.
void BM_FrameUpdate(benchmark::State& state) {
  World world;
  const int objects = static_cast<int>(state.range(0));
  BuildScene(world, objects);
  world.RunFrame(1.0f / 60);  // first frames, then the steady state
  world.RunFrame(1.0f / 60);
  const uint64_t allocsBefore = bench::AllocationCount();
  for (auto _ : state)
    world.RunFrame(1.0f / 60);
  const double frames = static_cast<double>(state.iterations());
  state.counters["allocs/frame"] =
      static_cast<double>(bench::AllocationCount() - allocsBefore) / frames;
  state.counters["ns/component"] = benchmark::Counter(
      frames * objects * 3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameUpdate)->Arg(1000);

// Creating and destroying 1,000 objects (3 components each) within one frame.
void BM_CreateDestroyFrame(benchmark::State& state) {
  World world;
  const int objects = static_cast<int>(state.range(0));
  SceneObject* root = world.CreateObject("Root");
  std::vector<SceneObject*> made;
  made.reserve(static_cast<size_t>(objects));
  for (auto _ : state) {
    made.clear();
    for (int i = 0; i < objects; ++i) {
      SceneObject* o = world.CreateObject("Spawn", root);
      o->AddComponent<Mover>();
      o->AddComponent<Counter>();
      o->AddComponent<Idle>();
      made.push_back(o);
    }
    for (SceneObject* o : made)
      world.Destroy(o);
    world.RunFrame(1.0f / 60);
  }
  state.counters["objects/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * objects, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CreateDestroyFrame)->Arg(1000);

}  // namespace
}  // namespace cs
