// Frame cost of the scene core: updates of a busy scene, and object churn.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

// ---- Cached world placement ------------------------------------------------------------------

// Figures like the game's enemies: five containers deep, a 20-bone rig whose every bone the
// animation sets each frame, and three hit zones (chest, hands) whose world pose physics reads.
struct Rigs {
  World world;
  std::vector<Transform*> bones;
  std::vector<Transform*> zones;

  explicit Rigs(int figures) {
    SceneObject* parent = nullptr;
    for (const char* name : {"Game", "Level", "Blocks", "Stage", "Enemies"})
      parent = world.CreateObject(name, parent);
    for (int i = 0; i < figures; ++i) {
      SceneObject* figure = world.CreateObject("Enemy", parent);
      figure->transform().SetLocalPosition({static_cast<float>(i), 0, 10});
      SceneObject* hips = Bone("Hips", world.CreateObject("Model", figure));
      SceneObject* chest = Bone("Chest", Bone("Spine", hips));
      Bone("Head", Bone("Neck", chest));
      zones.push_back(&world.CreateObject("Hit Chest", chest)->transform());
      for (int side = 0; side < 2; ++side) {
        SceneObject* hand = Bone("Hand", Bone("LowerArm", Bone("UpperArm", chest)));
        zones.push_back(&world.CreateObject("Hit Hand", hand)->transform());
        Bone("Foot", Bone("LowerLeg", Bone("UpperLeg", hips)));
      }
    }
  }
  SceneObject* Bone(const char* name, SceneObject* parent) {
    SceneObject* o = world.CreateObject(name, parent);
    o->transform().SetLocalPosition({0, 0.3f, 0});
    bones.push_back(&o->transform());
    return o;
  }
  // One frame of animation: every bone set, moving (a run) or not (a pose held).
  void Animate(int frame, bool moving) {
    const float angle = moving ? static_cast<float>(frame % 60) : 0.0f;
    for (Transform* t : bones)
      t->SetLocalEulerAngles({angle, 0, 5});
  }
};

Mat4 FreshLocalToWorld(const Transform& t) {
  Mat4 m = glm::mat4_cast(t.localRotation());
  m[3] = Vec4(t.localPosition(), 1);  // the rigs are unscaled
  return t.parent() ? FreshLocalToWorld(*t.parent()) * m : m;
}
Quat FreshRotation(const Transform& t) {
  Quat q = t.localRotation();
  for (const Transform* p = t.parent(); p; p = p->parent())
    q = p->localRotation() * q;
  return q;
}

// Ten figures, one frame: animate, then read each hit zone's world pose. Arg 0: the figures run;
// 1: they hold a pose (setters given the value they hold). Baseline: the same frame read with a
// walk up the parent chain per read, as an uncached transform does.
void BM_AnimatedRigs(benchmark::State& state) {
  Rigs rigs(10);
  const bool moving = state.range(0) == 0;
  int frame = 0;
  float sink = 0;
  const uint64_t allocsBefore = bench::AllocationCount();
  for (auto _ : state) {
    rigs.Animate(++frame, moving);
    for (const Transform* z : rigs.zones)
      sink += z->position().x + z->rotation().w;
  }
  benchmark::DoNotOptimize(sink);
  state.counters["allocs/frame"] = static_cast<double>(bench::AllocationCount() - allocsBefore) /
                                   static_cast<double>(state.iterations());
}
BENCHMARK(BM_AnimatedRigs)->Arg(0)->Arg(1);

void BM_AnimatedRigsBaseline(benchmark::State& state) {
  Rigs rigs(10);
  int frame = 0;
  float sink = 0;
  for (auto _ : state) {
    rigs.Animate(++frame, true);
    for (const Transform* z : rigs.zones)
      sink += FreshLocalToWorld(*z)[3].x + FreshRotation(*z).w;
  }
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_AnimatedRigsBaseline);

}  // namespace
}  // namespace cs
