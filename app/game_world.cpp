#include "app/game_world.h"

#include <algorithm>
#include <thread>

#include "engine/anim/animation_library.h"
#include "engine/audio/audio_system.h"
#include "engine/content/builtin_components.h"
#include "engine/content/scene_manager.h"
#include "engine/core/world.h"
#include "engine/nav/navigation_system.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/analytics_system.h"
#include "engine/platform/haptics.h"
#include "engine/platform/local_analytics_backend.h"
#include "engine/platform/local_social_backend.h"
#include "engine/platform/social_system.h"
#include "engine/store/key_value_store.h"
#include "engine/store/store_system.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_system.h"
#include "game/game_components.h"

namespace cs::app {

bool GameContent::Load(const std::string& contentDir, std::vector<std::string>& errors) {
  dir = contentDir;
  RegisterEngineComponents(registry);
  curveshot::RegisterGameComponents(registry);
  library = std::make_unique<TemplateLibrary>(registry, contentDir);
  AnimationLibrary::Shared().SetContentDir(contentDir);
  const size_t before = errors.size();
  if (ReadSceneList(contentDir, sceneList, errors)) {
#ifndef __EMSCRIPTEN__
    // Parsing is a third of the load and each file parses on its own: a few threads read them
    // all at once, and the build then takes them in its own order (the page runs one thread).
    const unsigned cores = std::thread::hardware_concurrency();
    library->Prefetch(static_cast<int>(std::clamp(cores, 1u, 4u)));
#endif
    library->Load(sceneList.front(), errors);
  }
  return errors.size() == before;
}

GameSystems AddGameSystems(World& world, GameContent& content, const GameSystemsConfig& config) {
  GameSystems systems;
  // The store opens before the scene, so that creation hooks can read saved values. A bad
  // database has been moved aside and logged by now; play goes on from defaults.
  StoreResult opened = KeyValueStore::Open(config.dataDir, config.store);
  world.AddSystem(std::make_unique<StoreSystem>(std::move(opened.store)));
  world.AddSystem(std::make_unique<TweenSystem>());
  // Agents move before the physics step, so bodies and triggers see this frame's positions.
  world.AddSystem(std::make_unique<NavigationSystem>());
  world.AddSystem(std::make_unique<PhysicsWorld>());
  // Headless runs use the silent driver: a missing sound card must not change the trace.
  AudioConfig audioConfig;
  audioConfig.soundsDir = content.dir + "/sounds";
  audioConfig.driver = config.headless ? "dummy" : "";
  systems.audio = &world.AddSystem(std::make_unique<AudioSystem>(world.time(), audioConfig));
  if (config.preloadSounds) systems.audio->PreloadAll();
  world.AddSystem(std::make_unique<Haptics>(!config.headless));
  // Both back ends stay on this machine; nothing is sent over the network.
  LocalAnalyticsConfig analytics;
  analytics.dataDir = config.dataDir;
  analytics.answer =
      config.analytics == "ok" ? DependencyStatus::Available : DependencyStatus::UnavailableOther;
  auto backend = std::make_unique<LocalAnalyticsBackend>(std::move(analytics));
  systems.analytics = backend.get();
  world.AddSystem(std::make_unique<AnalyticsSystem>(std::move(backend), config.deterministic));
  world.AddSystem(std::make_unique<SocialSystem>(std::make_unique<LocalSocialBackend>()));
  systems.scenes =
      &world.AddSystem(std::make_unique<SceneManager>(*content.library, content.sceneList));
  // The UI lays out and answers pointer tests headless too; it fills its draw list in the render
  // phase, before a renderer (added after it) draws the list.
  world.AddSystem(std::make_unique<UiSystem>(world, content.dir)).SetSafeArea(config.safeArea);
  return systems;
}

}  // namespace cs::app
