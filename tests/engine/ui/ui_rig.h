#pragma once
// A world with the UI system, a canvas and helpers to build UI trees and touch them.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_system.h"

namespace cs::test {

/// The repository's content folder (fonts), found from this file's place in the tree.
inline std::string RepoContentDir() {
  return (std::filesystem::path(__FILE__).parent_path() / "../../../content")
      .lexically_normal()
      .string();
}

struct UiRig {
  explicit UiRig(Vec2 screen = {540, 960}, std::string contentDir = RepoContentDir())
      : ui(world.AddSystem(std::make_unique<UiSystem>(world, std::move(contentDir)))) {
    world.input().SetScreenSize(screen);
    canvasObject = world.CreateObject("Canvas");
    canvas = canvasObject->AddComponent<Canvas>();
  }

  /// A UI object with a RectTransform placed as given (reference units, y up).
  SceneObject* Element(SceneObject* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax,
                       Vec2 position, Vec2 sizeDelta, Vec2 pivot = {0.5f, 0.5f}) {
    SceneObject* o = world.CreateObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->anchoredPosition = position;
    rt->sizeDelta = sizeDelta;
    rt->pivot = pivot;
    return o;
  }
  /// A centred image of `size` at `position` from the parent's centre.
  UiImage* Box(SceneObject* parent, const char* name, Vec2 position, Vec2 size, Color color = {}) {
    SceneObject* o = Element(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    auto* image = o->AddComponent<UiImage>();
    image->color = color;
    return image;
  }

  void Frame() {
    world.input().BeginFrame();
    world.RunFrame(1.0f / 60);
  }
  void Press(Vec2 px) {
    world.input().BeginFrame();
    world.input().TouchDown(0, px);
    world.RunFrame(1.0f / 60);
  }
  void Move(Vec2 px) {
    world.input().BeginFrame();
    world.input().TouchMove(0, px);
    world.RunFrame(1.0f / 60);
  }
  void Release(Vec2 px) {
    world.input().BeginFrame();
    world.input().TouchMove(0, px);
    world.input().TouchUp(0, px);
    world.RunFrame(1.0f / 60);
  }
  void Tap(Vec2 px) {
    world.input().BeginFrame();
    world.input().TouchDown(0, px);
    world.input().TouchUp(0, px);
    world.RunFrame(1.0f / 60);
  }

  World world;
  UiSystem& ui;
  SceneObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
};

inline void ExpectRectNear(const UiRect& actual, const UiRect& expected, const std::string& what) {
  constexpr float kTolerance = 0.01f;
  EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
  EXPECT_NEAR(actual.width, expected.width, kTolerance) << what;
  EXPECT_NEAR(actual.height, expected.height, kTolerance) << what;
}

}  // namespace cs::test
