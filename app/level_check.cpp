/*
 * Runs levels through two checks, authoring rules and victory view, and gathers the problems
 * instead of stopping at the first bad level. The entry points differ in where levels come from:
 * the scene's own list, paths from the caller, or a template already in memory. Each reads the
 * game scene first, since its following camera decides what a victory view shows, then hands the
 * levels to CheckOne, which appends to one LevelCheck.
 */
#include "app/level_check.h"

#include "app/game_world.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "game/devtools/level_validator.h"
#include "game/flow/game_manager.h"
#include "game/shooting/camera_controller.h"

namespace cs::app {

namespace {

// What the checks need from the game scene besides the levels.
struct SceneFacts {
  // Belongs to the content's library, so these facts must not outlive it.
  const Template* scene = nullptr;
  std::optional<VictoryCamera> camera;  // none: the scene has no main camera that follows
};

// The main camera that follows the player, as the victory view places it.
std::optional<VictoryCamera> FollowingCamera(const Template& scene) {
  std::vector<Camera*> cameras;
  scene.holder().GetComponentsInChildren(cameras, true);
  for (const Camera* camera : cameras) {
    // Both the controller and the main tag are required; the first match wins and later ones are
    // ignored.
    const auto* follow = camera->object().GetComponent<curveshot::CameraController>();
    if (!follow || camera->object().tag() != Camera::kMainTag) continue;
    return VictoryCamera{follow->offset, camera->fieldOfView, camera->nearClipPlane};
  }
  return std::nullopt;
}

// Needs content that loaded, because front() requires a non-empty scene list. A missing camera is
// reported once here, yet the scene stays usable for the authoring checks.
SceneFacts ReadScene(const GameContent& content, LevelCheck& check) {
  SceneFacts facts;
  const std::string& path = content.sceneList.front();
  facts.scene = content.library->Load(path, check.problems);
  if (!facts.scene) return facts;
  facts.camera = FollowingCamera(*facts.scene);
  if (!facts.camera)
    check.problems.push_back(path +
                             ": no camera tagged MainCamera with a CameraController, so the "
                             "levels' victory views cannot be checked");
  return facts;
}

void CheckOne(const std::string& path, const Template* level, const SceneFacts& scene,
              MaterialLibrary& materials, LevelCheck& check) {
  // Both lists grow before any early return, so index i means the same level in each. If the
  // second of three levels fails to load, there are still three views, the middle one empty.
  check.levels.push_back(path);
  check.victoryViews.emplace_back();
  if (!level) {
    check.problems.push_back(path + ": not loaded");
    return;
  }
  for (std::string& p : curveshot::ValidateLevel(level->root(), path))
    check.problems.push_back(std::move(p));
  if (!scene.camera) return;
  check.victoryViews.back() = ComputeVictoryView(level->root(), *scene.camera);
  for (std::string& p : CheckVictoryView(level->root(), path, *scene.camera, materials))
    check.problems.push_back(std::move(p));
}

}  // namespace

LevelCheck CheckShippedLevels(const std::string& contentDir) {
  LevelCheck check;
  GameContent content;
  if (!content.Load(contentDir, check.problems)) return check;
  const SceneFacts scene = ReadScene(content, check);
  if (!scene.scene) return check;
  std::vector<curveshot::GameManager*> managers;
  scene.scene->holder().GetComponentsInChildren(managers, true);
  if (managers.empty()) {
    check.problems.push_back(content.sceneList.front() + ": no GameManager, so no level list");
    return check;
  }
  MaterialLibrary materials(contentDir);
  // A level that did not resolve is passed on as null, and CheckOne reports it.
  for (const TemplateRef& level : managers.front()->m_Levels)
    CheckOne(level.path, level.resolved, scene, materials, check);
  return check;
}

LevelCheck CheckLevels(const std::string& contentDir, const std::vector<std::string>& levels) {
  LevelCheck check;
  GameContent content;
  if (!content.Load(contentDir, check.problems)) return check;
  const SceneFacts scene = ReadScene(content, check);
  MaterialLibrary materials(contentDir);
  // Load runs before CheckOne is entered, so the loader's own messages precede the "not loaded"
  // line.
  for (const std::string& path : levels)
    CheckOne(path, content.library->Load(path, check.problems), scene, materials, check);
  return check;
}

std::vector<std::string> CheckLevel(const GameContent& content, const Template& level,
                                    const std::string& path) {
  LevelCheck check;
  SceneFacts scene;
  std::vector<std::string> ignored;  // the scene was loaded and checked when the game started
  scene.scene = content.library->Load(content.sceneList.front(), ignored);
  if (scene.scene) scene.camera = FollowingCamera(*scene.scene);
  MaterialLibrary materials(content.dir);
  CheckOne(path, &level, scene, materials, check);
  // A member of a local is not moved implicitly; without std::move the list would be copied.
  return std::move(check.problems);
}

}  // namespace cs::app
