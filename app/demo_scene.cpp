#include "app/demo_scene.h"

#include <string>

#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"

namespace cs::app {

void DemoSpinner::OnUpdate() {
  Transform& t = transform();
  t.SetLocalRotation(t.localRotation() *
                     QuatFromEuler({0, degreesPerSecond * world().time().deltaTime(), 0}));
}

void DemoDisc::OnUpdate() {
  const float dt = world().time().deltaTime();
  age_ += dt;
  transform().SetPosition(transform().position() + transform().forward() * speed * dt);
  if (age_ >= lifetime) world().Destroy(&object());
}

void DemoThrower::OnCreated() {
  log::Info("Init Demo");
}

void DemoThrower::OnUpdate() {
  Input& input = world().input();
  Time& time = world().time();
  if (input.pressed()) {
    pressX_ = input.position().x;
    time.SetTimeScale(aimTimeScale);
  }
  if (input.held()) {
    const float yaw = (input.position().x - pressX_) * degreesPerPixel;
    transform().SetLocalEulerAngles({0, yaw, 0});
  }
  if (input.released()) {
    time.SetTimeScale(1);
    SceneObject* disc = world().CreateObject("Disc " + std::to_string(throws));
    disc->SetTag("Bullet");
    disc->transform().SetPositionAndRotation(transform().position(), transform().rotation());
    disc->AddComponent<DemoDisc>();
    ++throws;
    log::Info("Throw {}", throws);
  }
}

void DemoThrower::OnApplicationQuit() {
  log::Info("Demo quit after {} throws", throws);
}

void DemoThrower::OnApplicationPause(bool paused) {
  log::Info(paused ? "Demo paused" : "Demo resumed");
}

void RegisterDemoComponents(ComponentRegistry& registry) {
  registry.Register<DemoSpinner>();
  registry.Register<DemoDisc>();
  registry.Register<DemoThrower>();
}

void BuildDemoScene(World& world, int32_t level) {
  SceneObject* root = world.CreateObject("Demo");
  SceneObject* ring = world.CreateObject("Ring", root);
  ring->transform().SetLocalPosition({0, 0, 8});
  ring->AddComponent<DemoSpinner>()->degreesPerSecond = 30;
  const int markers = 6 + level;
  for (int i = 0; i < markers; ++i) {
    SceneObject* m = world.CreateObject("Marker " + std::to_string(i), ring);
    const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(markers);
    m->transform().SetLocalPosition({4 * std::cos(a), 0, 4 * std::sin(a)});
    m->AddComponent<DemoSpinner>()->degreesPerSecond = 180;
  }
  SceneObject* player = world.CreateObject("Player", root);
  player->SetTag("Player");
  auto* thrower = player->AddComponent<DemoThrower>();

  Ref<DemoThrower> throwerRef = thrower;
  world.statePublisher = [&world, throwerRef, level](StateFields& s) {
    const DemoThrower* t = throwerRef.get();
    s.Int("levelIndex", level)
        .String("status", "DOING")
        .Int("currentBlock", 0)
        .Int("countEnemyDie", 0)
        .Int("totalEnemy", 0)
        .Int("currentShoot", t ? t->throws : 0)
        .Int("limitShoot", 0)
        .String("hud", "MAIN_MENU")
        .Float("timeScale", world.time().timeScale())
        .Bool("winShown", false)
        .Bool("loseShown", false);
  };
}

}  // namespace cs::app
