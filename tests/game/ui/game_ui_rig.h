#pragma once
// The shipped UI root (content/templates/ui/ui_root.json) in a world with the systems the HUD
// reaches (UI, tweens, haptics, a store on disk), and a game manager whose live level is a bare
// LevelController, so that the HUD can read the level index and the shot limit.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/builtin_components.h"
#include "engine/content/instantiate.h"
#include "engine/content/template_library.h"
#include "engine/core/component_registry.h"
#include "engine/platform/haptics.h"
#include "engine/store/store_system.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_system.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_controller.h"
#include "game/game_components.h"
#include "game/shooting/player_controller.h"
#include "game/ui/bullet_limit_controller.h"
#include "game/ui/fader_controller.h"
#include "game/ui/process_bar_controller.h"
#include "game/ui/result_screens.h"
#include "game/ui/ui_gameplay_controller.h"
#include "game/ui/ui_manager.h"
#include "tests/engine/temp_folder.h"
#include "tests/engine/ui/ui_rig.h"

namespace curveshot::test {

struct GameUiRig {
  /// `stored` is written to the store before the UI exists (the HUD reads it on creation).
  explicit GameUiRig(const std::map<std::string, int64_t>& stored = {}) {
    world.input().SetScreenSize({540, 960});
    world.AddSystem(std::make_unique<cs::UiSystem>(world, cs::test::RepoContentDir()));
    world.AddSystem(std::make_unique<cs::TweenSystem>());
    haptics = &world.AddSystem(std::make_unique<cs::Haptics>(/*useDevice=*/false));
    cs::StoreResult opened = cs::KeyValueStore::Open(folder.dir());
    store = opened.store.get();
    for (const auto& [key, value] : stored)
      store->SetInt(key, value);
    world.AddSystem(std::make_unique<cs::StoreSystem>(std::move(opened.store)));

    // The manager only answers questions here: disabled before its first frame, it never
    // creates a level of its own.
    cs::SceneObject* game = world.CreateObject("Game");
    manager = game->AddComponent<GameManager>();
    manager->SetEnabled(false);
    level = world.CreateObject("Level", game)->AddComponent<LevelController>();
    manager->SetCurrentLevel(level);

    cs::RegisterEngineComponents(registry);
    RegisterGameComponents(registry);
    library = std::make_unique<cs::TemplateLibrary>(registry, cs::test::RepoContentDir());
    std::vector<std::string> errors;
    const cs::Template* ui = library->Load("templates/ui/ui_root.json", errors);
    for (const std::string& e : errors)
      ADD_FAILURE() << e;
    if (ui) cs::Instantiate(world, *ui);
    root = UIManager::Instance();
    hud = root ? root->UIGameplay() : nullptr;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      world.input().BeginFrame();
      world.RunFrame(1.0f / 60);
    }
  }
  /// Seconds of play at 60 frames a second.
  void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60 + 0.5f)); }

  cs::test::TempFolder folder;  // outlives the world, which closes the store
  cs::World world;
  cs::ComponentRegistry registry;
  std::unique_ptr<cs::TemplateLibrary> library;
  cs::Haptics* haptics = nullptr;
  cs::KeyValueStore* store = nullptr;
  GameManager* manager = nullptr;
  LevelController* level = nullptr;
  UIManager* root = nullptr;
  UIGameplayController* hud = nullptr;
};

}  // namespace curveshot::test
