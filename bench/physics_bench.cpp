// Frame cost of the physics world on a busy stage: 40 simulated bodies on a floor, 30 triggers
// (10 fixed, 20 riding on swinging "bones") and 3 discs crossing the 30 m stage in a second.
// Reported per frame: time, share of a 16.67 ms frame, heap allocations (ours and Bullet's).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace cs {
namespace {

constexpr float kFrame = 1.0f / 60;

// An animated bone: swings its local position in a small circle, as a clip would.
class BoneSwing : public Component {
 public:
  CS_COMPONENT(BoneSwing)
  Vec3 base{0};
  float phase = 0;

 protected:
  void OnUpdate() override {
    phase += 4 * world().time().deltaTime();
    transform().SetLocalPosition(base + 0.3f * Vec3(std::sin(phase), 0, std::cos(phase)));
  }
};

// A thrown disc: flies across the stage and back at 30 m/s, as its path tween would.
class DiscFlight : public Component {
 public:
  CS_COMPONENT(DiscFlight)
  float speed = 30;

 protected:
  void OnUpdate() override {
    Vec3 p = transform().position();
    p.z += speed * world().time().deltaTime();
    if (std::abs(p.z) > 15) speed = -speed;
    transform().SetPosition(p);
  }
};

// Counts every contact so the dispatch does real work.
class ContactCounter : public Component {
 public:
  CS_COMPONENT(ContactCounter)
  int64_t contacts = 0;

 protected:
  void OnTriggerEnter(const Contact&) override { ++contacts; }
  void OnTriggerStay(const Contact&) override { ++contacts; }
  void OnTriggerExit(const Contact&) override { ++contacts; }
  void OnCollisionEnter(const Contact&) override { ++contacts; }
  void OnCollisionStay(const Contact&) override { ++contacts; }
  void OnCollisionExit(const Contact&) override { ++contacts; }
};

SceneObject* Place(World& world, const std::string& name, const Vec3& p,
                   SceneObject* parent = nullptr) {
  SceneObject* o = world.CreateObject(name, parent);
  o->transform().SetPosition(p);
  return o;
}

void BuildStage(World& world) {
  SceneObject* stage = Place(world, "Stage", {0, 0, 0});
  SceneObject* floor = Place(world, "Floor", {0, -0.5f, 0}, stage);
  floor->AddComponent<BoxCollider>()->SetSize({30, 1, 30});
  // 40 bodies in an 8 × 5 grid: boxes, spheres and capsules.
  for (int i = 0; i < 40; ++i) {
    const Vec3 p(-7 + 2.0f * static_cast<float>(i % 8), 0.6f,
                 -4 + 2.0f * static_cast<float>(i / 8));
    SceneObject* o = Place(world, "Body " + std::to_string(i), p, stage);
    switch (i % 3) {
      case 0:
        o->AddComponent<BoxCollider>()->SetSize({0.8f, 0.8f, 0.8f});
        break;
      case 1:
        o->AddComponent<SphereCollider>()->SetRadius(0.4f);
        break;
      default:
        o->AddComponent<CapsuleCollider>()->SetRadius(0.3f);
        break;
    }
    o->AddComponent<Rigidbody>();
    o->AddComponent<ContactCounter>();
  }
  // 10 fixed triggers across the discs' lanes (walls, drums), 0.2 m thin.
  for (int i = 0; i < 10; ++i) {
    SceneObject* o =
        Place(world, "Wall " + std::to_string(i), {-6 + 1.4f * static_cast<float>(i), 1, 8}, stage);
    auto* c = o->AddComponent<BoxCollider>();
    c->SetSize({1, 2, 0.2f});
    c->SetTrigger(true);
    o->AddComponent<ContactCounter>();
  }
  // 10 rigs with two hit zones each, on swinging bones.
  for (int i = 0; i < 10; ++i) {
    SceneObject* rig =
        Place(world, "Rig " + std::to_string(i), {-9 + 2.0f * static_cast<float>(i), 0, 11}, stage);
    for (int k = 0; k < 2; ++k) {
      SceneObject* bone =
          Place(world, "Bone", rig->transform().position() + Vec3(0, 1 + k * 0.6f, 0), rig);
      auto* swing = bone->AddComponent<BoneSwing>();
      swing->base = bone->transform().localPosition();
      swing->phase = static_cast<float>(i * 2 + k);
      auto* zone = bone->AddComponent<SphereCollider>();
      zone->SetRadius(0.25f);
      zone->SetTrigger(true);
      bone->AddComponent<ContactCounter>();
    }
  }
  // 3 discs; the last one carries a kinematic body.
  for (int i = 0; i < 3; ++i) {
    SceneObject* disc =
        Place(world, "Disc " + std::to_string(i),
              {-5 + 5.0f * static_cast<float>(i), 1, -15 + 7.0f * static_cast<float>(i)});
    auto* c = disc->AddComponent<SphereCollider>();
    c->SetRadius(0.15f);
    c->SetTrigger(true);
    disc->AddComponent<DiscFlight>();
    disc->AddComponent<ContactCounter>();
    if (i == 2) disc->AddComponent<Rigidbody>()->SetKinematic(true);
  }
}

uint64_t Allocations() {
  return bench::AllocationCount() + PhysicsWorld::BulletAllocationCount();
}

// Measures the loop it wraps: allocations per frame (ours and Bullet's), and the share of a
// 16.67 ms frame in percent.
class FrameMeter {
 public:
  explicit FrameMeter(benchmark::State& state)
      : state_(state), allocations_(Allocations()), start_(std::chrono::steady_clock::now()) {}
  ~FrameMeter() {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double frames = static_cast<double>(state_.iterations());
    state_.counters["allocs/frame"] = static_cast<double>(Allocations() - allocations_) / frames;
    state_.counters["frame%"] = 100 * seconds / frames / kFrame;
  }

 private:
  benchmark::State& state_;
  uint64_t allocations_;
  std::chrono::steady_clock::time_point start_;
};

// The whole frame of the stage above. Arg 1: bodies are kept awake (the worst case, as if
// something kept nudging them); 0: they settle and sleep as they would on a quiet stage.
void BM_PhysicsFrame(benchmark::State& state) {
  World world;
  world.AddSystem(std::make_unique<PhysicsWorld>());
  BuildStage(world);
  const bool awake = state.range(0) != 0;
  std::vector<Rigidbody*> bodies;
  for (size_t i = 0; i < world.rootCount(); ++i)
    world.root(i)->GetComponentsInChildren(bodies);
  auto frame = [&] {
    if (awake)
      for (Rigidbody* rb : bodies)
        if (!rb->isKinematic()) rb->WakeUp();
    world.RunFrame(kFrame);
  };
  // Long enough for the bodies to settle (or not) and for every pool and buffer to reach its
  // size. NOTE: a body that falls asleep or wakes up moves between Bullet's two broadphase
  // trees, which allocates two tree nodes; the steady state of either kind allocates nothing.
  for (int i = 0; i < 600; ++i)
    frame();
  {
    FrameMeter meter(state);
    for (auto _ : state)
      frame();
  }
}
BENCHMARK(BM_PhysicsFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The same frame without the physics system: what the scene's own components cost.
void BM_PhysicsFrameBaseline(benchmark::State& state) {
  World world;
  BuildStage(world);
  for (int i = 0; i < 60; ++i)
    world.RunFrame(kFrame);
  {
    FrameMeter meter(state);
    for (auto _ : state)
      world.RunFrame(kFrame);
  }
}
BENCHMARK(BM_PhysicsFrameBaseline)->Unit(benchmark::kMicrosecond);

// An enemy closing in, as its navigation agent would move it.
class Chaser : public Component {
 public:
  CS_COMPONENT(Chaser)
  float speed = 1.5f;

 protected:
  void OnUpdate() override {
    Vec3 p = transform().position();
    p.z -= speed * world().time().deltaTime();
    if (p.z < -8) p.z = 12;  // back to the far end: the chase never settles
    transform().SetPosition(p);
  }
};

// The swinging ball's root, rocking between +45° and -45° about Z.
class Swing : public Component {
 public:
  CS_COMPONENT(Swing)
  float t = 0;

 protected:
  void OnUpdate() override {
    t += world().time().deltaTime();
    transform().SetLocalEulerAngles({0, 0, 45 * std::sin(t * 3.14159f)});
  }
};

SceneObject* WithCapsule(SceneObject* o) {
  auto* c = o->AddComponent<CapsuleCollider>();
  c->SetRadius(0.35f);
  c->SetCenter({0, 1, 0});
  return o;
}

void BuildBusyStage(World& world) {
  SceneObject* stage = Place(world, "Stage", {0, 0, 0});
  Place(world, "Floor", {0, -0.5f, 0}, stage)->AddComponent<BoxCollider>()->SetSize({12, 1, 30});
  // 10 enemies chasing the player, half kinematic, half simulated without gravity (both ways a
  // game may set them up), each with a chest and a hand zone on animated bones.
  for (int i = 0; i < 10; ++i) {
    SceneObject* enemy = WithCapsule(
        Place(world, "Enemy " + std::to_string(i),
              {-4.5f + static_cast<float>(i), 0, 2 + 2.0f * static_cast<float>(i % 5)}, stage));
    auto* rb = enemy->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetKinematic(i % 2 == 0);
    if (i % 2 != 0) rb->SetConstraints(Freeze::kRotation);
    enemy->AddComponent<Chaser>();
    for (int k = 0; k < 2; ++k) {
      SceneObject* bone = Place(world, k == 0 ? "Chest" : "Hand",
                                enemy->transform().position() + Vec3(0.3f * k, 1.2f, 0), enemy);
      auto* swing = bone->AddComponent<BoneSwing>();
      swing->base = bone->transform().localPosition();
      swing->phase = static_cast<float>(i + k);
      auto* zone = bone->AddComponent<SphereCollider>();
      zone->SetRadius(k == 0 ? 0.3f : 0.15f);
      zone->SetTrigger(true);
      bone->AddComponent<ContactCounter>();
    }
  }
  // The player and three hostages: simulated bodies at rest.
  for (int i = 0; i < 4; ++i) {
    SceneObject* o = WithCapsule(
        Place(world, i == 0 ? "Player" : "Hostage",
              {i == 0 ? 0 : -3.0f + 2.0f * static_cast<float>(i), 0, i == 0 ? -10 : 6}, stage));
    o->AddComponent<Rigidbody>()->SetUseGravity(false);
    o->AddComponent<ContactCounter>();
  }
  // Two drums and two walls in the discs' way.
  for (int i = 0; i < 4; ++i) {
    SceneObject* o = Place(world, "Obstacle", {-3 + 2.0f * static_cast<float>(i), 0.5f, 0}, stage);
    auto* c = o->AddComponent<BoxCollider>();
    c->SetSize(i < 2 ? Vec3(0.8f, 1, 0.8f) : Vec3(1.5f, 2, 0.2f));
    c->SetTrigger(true);
    o->AddComponent<ContactCounter>();
  }
  // The swinging ball: a solid ball and its sensor on a rocking root.
  SceneObject* root = Place(world, "Ball Root", {3, 4, -2}, stage);
  root->AddComponent<Swing>();
  SceneObject* ball = Place(world, "Ball", {3, 1, -2}, root);
  ball->AddComponent<SphereCollider>()->SetRadius(0.5f);
  SceneObject* sensor = Place(world, "Sensor", {3, 1, -2}, ball);
  auto* s = sensor->AddComponent<SphereCollider>();
  s->SetRadius(0.7f);
  s->SetTrigger(true);
  sensor->AddComponent<ContactCounter>();
  // Three discs in flight.
  for (int i = 0; i < 3; ++i) {
    SceneObject* disc =
        Place(world, "Disc",
              {-2 + 2.0f * static_cast<float>(i), 1.2f, -12 + 8.0f * static_cast<float>(i)});
    auto* c = disc->AddComponent<SphereCollider>();
    c->SetRadius(0.15f);
    c->SetTrigger(true);
    disc->AddComponent<DiscFlight>();
    disc->AddComponent<ContactCounter>();
  }
}

// The stage the frame budget is written for (10 chasing enemies, 3 discs, a swinging ball).
void BM_BusyStage(benchmark::State& state) {
  World world;
  world.AddSystem(std::make_unique<PhysicsWorld>());
  BuildBusyStage(world);
  // A full chase cycle (enemies jump back to the far end after about 13 s): the first jump
  // grows Bullet's pair buffers once.
  for (int i = 0; i < 1500; ++i)
    world.RunFrame(kFrame);
  {
    FrameMeter meter(state);
    for (auto _ : state)
      world.RunFrame(kFrame);
  }
}
BENCHMARK(BM_BusyStage)->Unit(benchmark::kMicrosecond);

// A drum's blast query and an aim ray over the same stage.
void BM_Queries(benchmark::State& state) {
  World world;
  PhysicsWorld& physics = world.AddSystem(std::make_unique<PhysicsWorld>());
  BuildStage(world);
  for (int i = 0; i < 120; ++i)
    world.RunFrame(kFrame);
  std::vector<Collider*> found;
  found.reserve(64);
  RaycastHit hit;
  size_t total = 0;
  const uint64_t before = Allocations();
  for (auto _ : state) {
    total += physics.OverlapSphere({0, 0.5f, 0}, 3, found);
    total += physics.Raycast({0, 1, -20}, {0, -0.05f, 1}, 60, hit) ? 1 : 0;
  }
  benchmark::DoNotOptimize(total);
  state.counters["allocs/query"] =
      static_cast<double>(Allocations() - before) / static_cast<double>(state.iterations());
  state.counters["found"] = static_cast<double>(found.size());
}
BENCHMARK(BM_Queries)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cs
