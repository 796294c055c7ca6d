#pragma once
// The simulated game world as the program builds it, minus the window: content, store, tweens,
// navigation, physics, audio, haptics, analytics and social back ends, scenes and UI, in the
// order the frame loop needs them.
// The program, the scenario tests and the benchmarks all build their world through here, so
// they play the same game.

#include <memory>
#include <string>
#include <vector>

#include "engine/content/template_library.h"
#include "engine/core/component_registry.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/safe_area.h"

namespace cs {
class AudioSystem;
class LocalAnalyticsBackend;
class SceneManager;
class World;
}  // namespace cs

namespace cs::app {

/// Component types and the content folder's templates and scene list. Outlives the world: live
/// components point at its templates.
struct GameContent {
  ComponentRegistry registry;
  std::unique_ptr<TemplateLibrary> library;
  std::vector<std::string> sceneList;
  std::string dir;

  /// Registers every component type and loads scene 0 of `contentDir`. Problems are appended
  /// to `errors` as "file: /json/pointer: message"; on any, the content is not usable.
  bool Load(const std::string& contentDir, std::vector<std::string>& errors);
};

struct GameSystemsConfig {
  std::string dataDir;   ///< where the store and the analytics event file live
  bool headless = true;  ///< silent audio driver, no haptic device
  /// Decode every sound while the systems are built. Off, the caller runs
  /// GameSystems::audio->PreloadAll() itself (the program does, once its first frame is on
  /// screen); a clip played before that is decoded when it is first played.
  bool preloadSounds = true;
  /// What the local analytics back end's dependency check answers: "ok" (available) or
  /// "fail" (UnavailableOther).
  std::string analytics = "ok";
  /// Fixed-clock runs: each frame waits for the analytics continuations it started, so that
  /// their lines land in the same frame and order every time (analytics_system.h).
  bool deterministic = true;
  /// How the store opens its database; tests inject I/O faults through it. [Default: SQLite's
  /// own file access]
  StoreOptions store;
  /// Screen edges a notch or the home indicator covers, for the UI's safe area.
  SafeAreaInsets safeArea;
};

struct GameSystems {
  AudioSystem* audio = nullptr;
  SceneManager* scenes = nullptr;
  /// The analytics back end behind the world's AnalyticsSystem (which owns it), for the
  /// program's check of its event file.
  LocalAnalyticsBackend* analytics = nullptr;
};

/// Adds the simulation systems to `world`, in frame order. Rendering is the caller's.
GameSystems AddGameSystems(World& world, GameContent& content, const GameSystemsConfig& config);

}  // namespace cs::app
