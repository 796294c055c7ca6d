#include "app/level_check.h"

#include "app/game_world.h"
#include "engine/core/scene_object.h"
#include "game/devtools/level_validator.h"
#include "game/flow/game_manager.h"

namespace cs::app {

namespace {

void CheckOne(const std::string& path, const Template* level, LevelCheck& check) {
  check.levels.push_back(path);
  if (!level) {
    check.problems.push_back(path + ": not loaded");
    return;
  }
  for (std::string& p : curveshot::ValidateLevel(level->root(), path))
    check.problems.push_back(std::move(p));
}

}  // namespace

LevelCheck CheckShippedLevels(const std::string& contentDir) {
  LevelCheck check;
  GameContent content;
  if (!content.Load(contentDir, check.problems)) return check;
  const Template* scene = content.library->Load(content.sceneList.front(), check.problems);
  if (!scene) return check;
  std::vector<curveshot::GameManager*> managers;
  scene->holder().GetComponentsInChildren(managers, true);
  if (managers.empty()) {
    check.problems.push_back(content.sceneList.front() + ": no GameManager, so no level list");
    return check;
  }
  for (const TemplateRef& level : managers.front()->m_Levels)
    CheckOne(level.path, level.resolved, check);
  return check;
}

LevelCheck CheckLevels(const std::string& contentDir, const std::vector<std::string>& levels) {
  LevelCheck check;
  GameContent content;
  if (!content.Load(contentDir, check.problems)) return check;
  for (const std::string& path : levels)
    CheckOne(path, content.library->Load(path, check.problems), check);
  return check;
}

}  // namespace cs::app
