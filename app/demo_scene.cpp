/*
 * Runs a small touch-driven scene out of three components. DemoThrower turns one touch into a
 * throw: the press slows time, the drag sets the yaw and shows the aim dots, and the release
 * creates a disc, which DemoDisc then moves and destroys by itself. DemoSpinner works apart from
 * them and reacts only to a message. The thrower also supplies the world's state publisher and
 * adds its throws to a stored total on pause and quit.
 */
#include "app/demo_scene.h"

#include <cmath>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/content/instantiate.h"
#include "engine/content/template_library.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/platform/haptics.h"
#include "engine/store/store_system.h"
#include "engine/ui/ui_system.h"

namespace cs::app {

void DemoSpinner::OnUpdate() {
  Transform& t = transform();
  // The step is multiplied on the right, so it turns about the object's own Y axis. At 90 deg/s a
  // 1/60 s frame adds 1.5 degrees.
  t.SetLocalRotation(t.localRotation() *
                     QuatFromEuler({0, degreesPerSecond * world().time().deltaTime(), 0}));
}

bool DemoSpinner::OnMessage(std::string_view method) {
  if (method != "Reverse") return false;
  degreesPerSecond = -degreesPerSecond;
  return true;
}

void DemoDisc::OnUpdate() {
  const float dt = world().time().deltaTime();
  age_ += dt;
  transform().SetPosition(transform().position() + transform().forward() * speed * dt);
  // Tested after the move, so the disc still travels in its last frame: at 12 m/s for 1 s it
  // covers about 12 m, plus at most one frame's step.
  if (age_ >= lifetime) world().Destroy(&object());
}

void DemoThrower::OnCreated() {
  log::Info("Init Demo");
  if (dot.resolved) {
    // The dots are created once and kept hidden; aiming only moves and toggles them.
    for (Ref<SceneObject>& d : dots_) {
      d = Instantiate(world(), *dot.resolved, &object());
      d->SetActive(false);
    }
  }
  // The publisher holds a Ref instead of a bare this, so a call after the thrower is gone finds
  // null and writes nothing.
  Ref<DemoThrower> self = this;
  world().statePublisher = [self](StateFields& s) {
    const DemoThrower* t = self.get();
    if (!t) return;
    s.Int("levelIndex", t->levelIndex)
        .String("status", "DOING")
        .Int("currentBlock", 0)
        .Int("countEnemyDie", 0)
        .Int("totalEnemy", 0)
        .Int("currentShoot", t->throws)
        .Int("limitShoot", 0)
        .String("hud", "MAIN_MENU")
        .Float("timeScale", t->world().time().timeScale())
        .Bool("winShown", false)
        .Bool("loseShown", false);
  };
}

void DemoThrower::OnDestroyed() {
  // FrameLoop tests the publisher before calling it, so an empty one simply means no state line.
  world().statePublisher = nullptr;
}

void DemoThrower::OnUpdate() {
  Input& input = world().input();
  Time& time = world().time();
  if (input.pressed()) {
    const UiSystem* ui = world().GetSystem<UiSystem>();
    // Decided once, at the press, and kept until the touch ends: a finger that slides off a button
    // does not start an aim.
    onUi_ = ui && ui->IsPointerOverUi(input.touchId());
  }
  if (onUi_) {
    // Still returns in the frame of the lift, so releasing a UI touch never reaches the throw
    // below.
    if (!input.held()) onUi_ = false;
    return;
  }
  if (input.pressed()) {
    pressX_ = input.position().x;
    time.SetTimeScale(aimTimeScale);
  }
  if (input.held()) {
    // Measured from the press point, not added up frame by frame: 100 px to the right at 0.25
    // deg/px is a yaw of 25 degrees, and each new press starts again from 0.
    const float yaw = (input.position().x - pressX_) * degreesPerPixel;
    transform().SetLocalEulerAngles({0, yaw, 0});
    dotPhase_ = std::fmod(dotPhase_ + time.deltaTime() * 0.2f, 1.0f);
    ShowDots(true);
  }
  if (input.released()) {
    time.SetTimeScale(1);
    ShowDots(false);
    const Vec3 hand = transform().position() + Vec3(0, 1, 0) + transform().forward() * 0.6f;
    // Created without a parent, so later aiming does not swing a disc in flight; it takes the
    // thrower's rotation as its heading.
    if (disc.resolved) Instantiate(world(), *disc.resolved, nullptr, hand, transform().rotation());
    if (burst.resolved) Instantiate(world(), *burst.resolved, nullptr, hand, Quat(1, 0, 0, 0));
    ++throws;
    log::Info("Throw {}", throws);
    if (AudioSystem* audio = AudioSystem::Of(world())) audio->PlayOneShot("whoosh", 0.8f);
    if (Haptics* haptics = Haptics::Of(world())) haptics->Vibrate();
  }
}

void DemoThrower::ShowDots(bool shown) {
  for (int k = 0; k < kDotCount; ++k) {
    SceneObject* d = dots_[k].get();
    // The slots stay null when no dot template was resolved.
    if (!d) continue;
    d->SetActive(shown);
    if (!shown) continue;
    // An arc ahead of the player, the dots creeping along it like the game's aim curve.
    const float t = std::fmod((static_cast<float>(k) + dotPhase_ * kDotCount) / kDotCount, 1.0f);
    // t runs from 0 (near) to 1 (far). With phase 0.1, dot 7 has t = 8.5 / 15 = 0.57, near the top
    // of the arc, while dot 14 reaches 15.5 / 15 and wraps to 0.03.
    d->transform().SetLocalPosition({0, 1.0f + std::sin(t * 3.14159265f) * 0.8f, 1.0f + t * 12.0f});
  }
}

void DemoThrower::OnApplicationQuit() {
  log::Info("Demo quit after {} throws", throws);
  SaveThrows();
}

void DemoThrower::SaveThrows() {
  // Kept across runs, to show the store at work: written when the app stops or pauses, as a
  // phone may kill a paused app without another word.
  if (KeyValueStore* store = StoreSystem::Of(world()))
    store->SetInt("demo.totalThrows", store->GetInt("demo.totalThrows", 0) + throws - savedThrows_);
  // Only throws since the last save are added: a pause after 3 throws adds 3, and a quit after 5
  // adds 2 more.
  savedThrows_ = throws;
}

void DemoThrower::OnApplicationPause(bool paused) {
  log::Info(paused ? "Demo paused" : "Demo resumed");
  if (paused) SaveThrows();
}

void RegisterDemoComponents(ComponentRegistry& registry) {
  registry.Register<DemoSpinner>();
  registry.Register<DemoDisc>();
  registry.Register<DemoThrower>();
}

}  // namespace cs::app
