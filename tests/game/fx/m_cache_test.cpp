// One-shot effects from the shipped effect templates: placed, played by themselves, and gone
// after their lifetime.
#include "game/fx/m_cache.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/builtin_components.h"
#include "engine/content/template_library.h"
#include "engine/core/component_registry.h"
#include "engine/render/particle_system.h"
#include "engine/tween/tween_system.h"
#include "game/game_components.h"
#include "tests/engine/ui/ui_rig.h"

namespace curveshot::test {
namespace {

// Live particles of every system in the effect's tree.
size_t Particles(const cs::SceneObject& effect) {
  std::vector<cs::ParticleSystem*> systems;
  effect.GetComponentsInChildren(systems);
  size_t n = 0;
  for (const cs::ParticleSystem* s : systems)
    n += s->particleCount();
  return n;
}

TEST(MCache, OneShotEffectsPlayAndEndWithinTheirLifetime) {
  struct Case {
    const char* path;
    float lifetime;
  };
  const Case cases[] = {{"templates/fx/fx_blood.json", 1},
                        {"templates/fx/fx_hit.json", 1},
                        {"templates/fx/fx_explosion.json", 1},
                        {"templates/fx/fx_win.json", 2}};
  cs::ComponentRegistry registry;
  cs::RegisterEngineComponents(registry);
  RegisterGameComponents(registry);
  // The library is built after both registrations and outside the loop, so the templates that each
  // TemplateRef points to outlive the worlds using them.
  cs::TemplateLibrary library(registry, cs::test::RepoContentDir());
  for (const Case& c : cases) {
    // Each case gets its own world, so no particles, tweens or objects carry over from the effect
    // before.
    cs::World world;
    world.AddSystem(std::make_unique<cs::TweenSystem>());
    std::vector<std::string> errors;
    const cs::TemplateRef effect{c.path, library.Load(c.path, errors)};
    // The guard on errors matters because the load could return null with an empty list, and
    // errors[0] would then read past its end.
    ASSERT_NE(effect.resolved, nullptr) << c.path << ": " << (errors.empty() ? "" : errors[0]);

    const cs::Vec3 at{1, 2, 3};
    // A Ref turns false once its object is destroyed. The end of the test depends on that, as a
    // raw pointer would be left dangling.
    cs::Ref<cs::SceneObject> copy = MCache::SpawnOneShot(world, effect, at, c.lifetime);
    ASSERT_TRUE(copy) << c.path;
    EXPECT_EQ(copy->parent(), nullptr) << c.path << ": effects live at the scene root";
    EXPECT_NEAR(glm::distance(copy->transform().position(), at), 0.0f, 1e-5f) << c.path;

    // At 60 frames a second, a lifetime of 1 gives 60 frames and a lifetime of 2 gives 120.
    const int frames = static_cast<int>(c.lifetime * 60);
    for (int f = 0; f < frames; ++f) {
      world.RunFrame(1.0f / 60);
      if (f == 2) {
        EXPECT_GT(Particles(*copy), 0u) << c.path << ": plays by itself";
      }
      // For a lifetime of 1 this is f = 56, when 57 frames or 0.95 s have run. The copy must still
      // exist, which is asserted before it is dereferenced, but its last particle must be gone, so
      // that the removal is not seen.
      if (f == frames - 4) {
        ASSERT_TRUE(copy) << c.path << ": destroyed before its lifetime";
        EXPECT_EQ(Particles(*copy), 0u) << c.path << ": still showing when it is cut off";
      }
    }
    // One frame beyond the lifetime absorbs rounding in the summed 1/60 steps, which could
    // otherwise end just short of it.
    world.RunFrame(1.0f / 60);
    EXPECT_FALSE(copy) << c.path << ": outlived its lifetime";
  }
}

TEST(MCache, NoTemplateNoEffect) {
  cs::World world;
  world.AddSystem(std::make_unique<cs::TweenSystem>());
  EXPECT_EQ(MCache::SpawnOneShot(world, cs::TemplateRef{}, {0, 0, 0}, 1), nullptr);
  // The null result alone would not reveal an empty object left behind in the scene, so the roots
  // are counted too.
  EXPECT_EQ(world.rootCount(), 0u);
}

TEST(MCache, TheFirstCacheCreatedIsTheInstance) {
  cs::World world;
  MCache* first = world.CreateObject("A")->AddComponent<MCache>();
  // Creating a second cache must not take over: Instance() keeps returning the one that came
  // first.
  world.CreateObject("B")->AddComponent<MCache>();
  EXPECT_EQ(MCache::Instance(), first);
}

}  // namespace
}  // namespace curveshot::test
