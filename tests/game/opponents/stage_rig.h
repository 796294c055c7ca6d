#pragma once
// A stage without a player, for hostages, obstacles and props: a level, one stage with its
// enemy, hostage and obstacle parents, the shipped templates, the effect cache, and discs that
// fly into things in straight steps.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_library.h"
#include "engine/content/builtin_components.h"
#include "engine/content/instantiate.h"
#include "engine/content/template_library.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/tween/tween_system.h"
#include "game/flow/block_controller.h"
#include "game/flow/level_controller.h"
#include "game/fx/m_cache.h"
#include "game/game_components.h"
#include "game/shooting/bezier_curve.h"
#include "game/shooting/bullet_controller.h"
#include "game/shooting/player_controller.h"
#include "tests/engine/ui/ui_rig.h"

namespace curveshot::test {

constexpr float kDt = 1.0f / 60.0f;

class StageRig : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    registry_ = new cs::ComponentRegistry;
    cs::RegisterEngineComponents(*registry_);
    RegisterGameComponents(*registry_);
    library_ = new cs::TemplateLibrary(*registry_, cs::test::RepoContentDir());
    cs::AnimationLibrary::Shared().SetContentDir(cs::test::RepoContentDir());
  }
  static void TearDownTestSuite() {
    delete library_;
    delete registry_;
  }

  void SetUp() override {
    world.AddSystem(std::make_unique<cs::TweenSystem>());
    world.AddSystem(std::make_unique<cs::PhysicsWorld>());
    MCache* cache = world.CreateObject("Cache")->AddComponent<MCache>();
    cache->fxHit = Effect("templates/fx/fx_hit.json");
    cache->fxExplosion = Effect("templates/fx/fx_explosion.json");
    level = world.CreateObject("Level")->AddComponent<LevelController>();
    cs::SceneObject* stageObject = world.CreateObject("Stage", &level->object());
    enemies = world.CreateObject("Enemies", stageObject);
    hostages = world.CreateObject("Hostages", stageObject);
    obstacles = world.CreateObject("Obstacles", stageObject);
    stage = stageObject->AddComponent<BlockController>();
    stage->trsEnemy = enemies;
    stage->trsHostages = hostages;
    stage->trsObstacles = obstacles;
  }

  const cs::Template& Load(const std::string& path) {
    std::vector<std::string> errors;
    const cs::Template* t = library_->Load(path, errors);
    EXPECT_NE(t, nullptr) << path << ": " << ::testing::PrintToString(errors);
    if (!t) std::abort();
    return *t;
  }
  cs::TemplateRef Effect(const std::string& path) { return {path, &Load(path)}; }

  /// A copy of a shipped template under `parent`, at a local position.
  cs::SceneObject* Spawn(const std::string& path, cs::SceneObject* parent, const cs::Vec3& at) {
    cs::SceneObject* o = cs::Instantiate(world, Load(path), parent);
    o->transform().SetLocalPosition(at);
    return o;
  }

  /// Links the stage to the level as the level's creation does (obstacles get their stage).
  void InitStage() { stage->Init(level); }

  /// A shipped disc at `at`; an ordinary one has no power.
  BulletController* Disc(const cs::Vec3& at, bool power) {
    BulletController* disc =
        Spawn("templates/shooting/disc.json", nullptr, at)->GetComponent<BulletController>();
    disc->SetIsPower(power);
    return disc;
  }

  /// Moves `disc` in 10 straight steps (one per frame) to `to`; stops early once it is gone.
  void Fly(const cs::Ref<BulletController>& disc, const cs::Vec3& to) {
    const cs::Vec3 from = disc->transform().position();
    for (int i = 1; i <= 10 && disc; ++i) {
      disc->transform().SetPosition(glm::mix(from, to, static_cast<float>(i) / 10));
      world.RunFrame(kDt);
    }
  }

  /// Empties the stage and gives the level a fresh start, for the next case of a table.
  void ClearStage() {
    for (cs::SceneObject* parent : {enemies, hostages, obstacles})
      while (parent->childCount() > 0)
        world.DestroyNow(parent->child(0));
    // Effects, and discs that flew on, live at the root.
    for (size_t i = world.rootCount(); i-- > 0;) {
      cs::SceneObject* root = world.root(i);
      if (root->name().rfind("Fx ", 0) == 0 || root->GetComponent<BulletController>())
        world.DestroyNow(root);
    }
    level->SetEStatusLevel(EStatusLevel::DOING);
    level->countEnemyDie = 0;
    Frames(1);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      world.RunFrame(kDt);
  }

  /// Root objects of that name that are not being destroyed (one-shot effects live there).
  int Roots(const std::string& name) const {
    int n = 0;
    for (size_t i = 0; i < world.rootCount(); ++i)
      if (world.root(i)->name() == name && !world.root(i)->destroyRequested()) ++n;
    return n;
  }

  static inline cs::ComponentRegistry* registry_ = nullptr;
  static inline cs::TemplateLibrary* library_ = nullptr;

  cs::World world;
  LevelController* level = nullptr;
  BlockController* stage = nullptr;
  cs::SceneObject* enemies = nullptr;
  cs::SceneObject* hostages = nullptr;
  cs::SceneObject* obstacles = nullptr;
};

}  // namespace curveshot::test
