#pragma once
// A small world with an animated object, assets given as JSON text, and a component that
// records the clip events it receives.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../temp_folder.h"
#include "engine/anim/animation_library.h"
#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace cs::test {

// Answers one method name and records the time of each call.
class EventProbe : public Component {
 public:
  CS_COMPONENT(EventProbe)
  std::string method = "Shoot";
  std::vector<double> calls;  // game time of each call
  std::function<void(EventProbe&)> onCall;

  bool OnMessage(std::string_view name) override {
    if (name != method) return false;
    calls.push_back(world().time().time());
    if (onCall) onCall(*this);
    return true;
  }
};

// The shared library starts empty for every test that builds one of these.
struct AnimWorld {
  World world;
  SceneObject* root = nullptr;
  Animator* animator = nullptr;

  AnimWorld() {
    AnimationLibrary::Shared().SetContentDir("/nonexistent-curveshot-anim");
    AnimationLibrary::Shared().Clear();
  }
  ~AnimWorld() { AnimationLibrary::Shared().Clear(); }

  static void Clip(const std::string& name, const std::string& json) {
    const auto errors = AnimationLibrary::Shared().AddClip(name, json, "clips/" + name + ".json");
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
  }
  static void Controller(const std::string& name, const std::string& json) {
    const auto errors =
        AnimationLibrary::Shared().AddController(name, json, "animators/" + name + ".json");
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
  }

  // "Figure" with the bones "Hips" and "Hips/Arm"; the animator sits on "Figure".
  Animator* MakeFigure(const std::string& controller) {
    root = world.CreateObject("Figure");
    SceneObject* hips = world.CreateObject("Hips", root);
    world.CreateObject("Arm", hips);
    animator = root->AddComponent<Animator>();
    animator->controller.name = controller;
    return animator;
  }
  SceneObject* Bone(const char* path) const { return root->Find(path); }

  void Frames(int n, float seconds = 1.0f / 60) {
    for (int i = 0; i < n; ++i)
      world.RunFrame(seconds);
  }
  // Frames until `seconds` of game time have passed at the current time scale.
  void Play(double seconds, float frame = 1.0f / 60) {
    const double end = world.time().time() + seconds - 1e-6;
    while (world.time().time() < end)
      world.RunFrame(frame);
  }
};

// A content folder for one test.
using TempContent = TempFolder;

// The repository's own content folder (this file lives in tests/engine/anim/).
inline std::string ShippedContentDir() {
  return (std::filesystem::path(__FILE__).parent_path() / "../../../content")
      .lexically_normal()
      .string();
}

}  // namespace cs::test
