#pragma once
// A world with tweens and the shipped templates, for the object and effect pools.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/builtin_components.h"
#include "engine/content/template_library.h"
#include "engine/core/component_registry.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "game/game_components.h"
#include "tests/engine/ui/ui_rig.h"

namespace curveshot::test {

struct PoolRig {
  PoolRig() : library(Registry(), cs::test::RepoContentDir()) {
    world.AddSystem(std::make_unique<cs::TweenSystem>());
  }
  static cs::ComponentRegistry& Registry() {
    static cs::ComponentRegistry* registry = [] {
      auto* r = new cs::ComponentRegistry;
      cs::RegisterEngineComponents(*r);
      RegisterGameComponents(*r);
      return r;
    }();
    return *registry;
  }
  cs::TemplateRef Template(const std::string& path) {
    std::vector<std::string> errors;
    const cs::Template* loaded = library.Load(path, errors);
    EXPECT_NE(loaded, nullptr) << path << ": " << ::testing::PrintToString(errors);
    return {path, loaded};
  }
  /// A component of type T made on an inactive object, set up by `setUp`, then woken.
  template <class T, class SetUp>
  T& Make(const char* name, SetUp&& setUp) {
    cs::SceneObject* o = world.CreateObject(name);
    o->SetActive(false);
    T* component = o->AddComponent<T>();
    setUp(*component);
    o->SetActive(true);
    return *component;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      world.RunFrame(1.0f / 60);
  }

  cs::TemplateLibrary library;
  cs::World world;
};

}  // namespace curveshot::test
