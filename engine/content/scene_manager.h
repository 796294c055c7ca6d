#pragma once
// The scene list (`scenes.json` in the content folder) and scene loading.
//
// - LoadScene(i) swaps scenes at once: every root that is not persistent is destroyed, then the
//   scene's objects are instantiated as roots.
// - LoadSceneAsync(i) spreads the work over the next frames (the file, then the copy, built
//   inactive out of sight, then the swap at the end of a frame); `progress()` goes 0 → 1.
// - The new scene's objects all exist as roots before the first of their hooks runs, so a
//   creation hook can find any other object of the scene.
// - Persistent roots (SceneObject::SetPersistent) survive both.

#include <memory>
#include <string>
#include <vector>

#include "engine/content/template_library.h"
#include "engine/core/world.h"

namespace cs {

/// Reads `scenes.json` ({"version": 1, "scenes": ["scenes/game.json", ...]}). Errors name the
/// file and the JSON pointer; an empty list is an error.
bool ReadSceneList(const std::string& contentDir, std::vector<std::string>& scenes,
                   std::vector<std::string>& errors);

/// A scene load in progress.
class SceneLoad {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool failed() const { return failed_; }

 private:
  friend class SceneManager;
  int index_ = 0;
  const Template* scene_ = nullptr;
  Ref<SceneObject> staging_;
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
};

class SceneManager : public WorldSystem {
 public:
  SceneManager(TemplateLibrary& library, std::vector<std::string> scenes);

  size_t sceneCount() const { return scenes_.size(); }
  /// Index of the scene on screen, -1 before the first load.
  int currentScene() const { return current_; }

  /// Swaps to scene `index` now. False (with the problems appended) if it cannot load; the
  /// scene on screen then stays.
  bool LoadScene(World& world, int index, std::vector<std::string>& errors);
  /// Starts an asynchronous load; the returned object lives until the next load starts.
  const SceneLoad& LoadSceneAsync(int index);

  void OnPhase(World& world, FramePhase phase) override;

 private:
  /// Replaces the scene on screen with the copy under `staged` (inactive), then wakes it up.
  void Swap(World& world, SceneObject* staged, int index);

  TemplateLibrary& library_;
  std::vector<std::string> scenes_;
  int current_ = -1;
  std::unique_ptr<SceneLoad> pending_;
};

}  // namespace cs
