/*
 * Checks a level's object tree against what play relies on and returns each problem as one line of
 * text. ValidateLevel starts at the root, then goes to the player and to each stage under trsBlock
 * with its floor, points, enemies, hostages and obstacles; all of them write through one Report. A
 * check returns early only where the next one would need the missing object, so one run can list
 * several problems. The tree is only read, and an empty result means that no check found a
 * problem.
 */
#include "game/devtools/level_validator.h"

#include <fmt/format.h>

#include "engine/core/scene_object.h"
#include "engine/nav/navigation_surface.h"
#include "engine/render/mesh_renderer.h"
#include "game/flow/block_controller.h"
#include "game/flow/level_controller.h"
#include "game/opponents/enemy_controller.h"
#include "game/opponents/hostage_controller.h"
#include "game/opponents/obstacles_controller.h"
#include "game/shooting/bezier_curve.h"
#include "game/shooting/player_controller.h"

namespace curveshot {
namespace {

// Names from the level's root down to `at`: "Level 3/Blocks/Stage 1/Enemies/Grunt".
std::string PathFrom(const cs::SceneObject& root, const cs::SceneObject& at) {
  std::string path = at.name();
  // Stops at the root, so parents above it, such as a template's holder, stay out of the path. The
  // parent test ends the walk if `at` does not lie below the root.
  for (const cs::SceneObject* o = &at; o != &root && o->parent(); o = o->parent())
    path.insert(0, o->parent()->name() + "/");
  return path;
}

// Holds references only, so the root, the file name and the list must outlive it.
class Report {
 public:
  Report(const cs::SceneObject& root, const std::string& file, std::vector<std::string>& out)
      : root_(root), file_(file), out_(out) {}
  template <class... Args>
  void Add(const cs::SceneObject& at, fmt::format_string<Args...> format, Args&&... args) {
    // The message is formatted first and passed on as an argument, so braces in an object's name
    // are not read as format fields. A result looks like "a.json: Level 3: playerController is not
    // set".
    out_.push_back(fmt::format("{}: {}: {}", file_, PathFrom(root_, at),
                               fmt::format(format, std::forward<Args>(args)...)));
  }

 private:
  const cs::SceneObject& root_;
  const std::string& file_;
  std::vector<std::string>& out_;
};

void CheckPlayer(const LevelController& level, Report& report) {
  const PlayerController* player = level.playerController.get();
  if (!player) {
    report.Add(level.object(), "playerController is not set");
    return;
  }
  if (player->speedMove <= 0)
    report.Add(player->object(), "speedMove must be above 0, or the run between stages never ends");
  const BezierCurve* curve = player->object().GetComponent<BezierCurve>();
  if (!curve) {
    report.Add(player->object(), "the player needs a BezierCurve (the aim)");
    return;
  }
  if (curve->points.size() < 3)
    report.Add(player->object(), "BezierCurve needs 3 points, it has {}", curve->points.size());
  if (!curve->disc.resolved) report.Add(player->object(), "BezierCurve has no disc template");
  if (!curve->dotTemplate.resolved) report.Add(player->object(), "BezierCurve has no dot template");
}

void CheckEnemies(const cs::SceneObject& parent, Report& report) {
  for (size_t i = 0; i < parent.childCount(); ++i) {
    const cs::SceneObject& child = *parent.child(i);
    if (!child.activeSelf()) continue;  // not counted, never started
    const EnemyController* enemy = child.GetComponent<EnemyController>();
    if (!enemy) {
      report.Add(child,
                 "an active child of the enemy parent needs an EnemyController, or the "
                 "stage can never be cleared");
      continue;
    }
    // Only NORMAL and BOSS have rules for hP; an enemy of another type passes with any value. A
    // NORMAL enemy with hP 1 is reported, one with 0 is not.
    if (enemy->eEnemyType == EEnemy::NORMAL && enemy->hP > 0)
      report.Add(child,
                 "an ordinary enemy must have hP 0 (it has {}): killing it with the last allowed "
                 "shot would fail the level",
                 enemy->hP);
    if (enemy->eEnemyType == EEnemy::BOSS) {
      if (enemy->hP <= 0) report.Add(child, "a boss needs hP above 0");
      if (!enemy->imgHP) report.Add(child, "a boss needs its health bar (imgHP)");
    }
  }
}

// T must be a component type with a kTypeName, which the message prints. Inactive children are
// passed over, as in CheckEnemies, but here an active one without its component is the only
// problem looked for.
template <class T>
void CheckMembers(const cs::SceneObject& parent, const char* what, Report& report) {
  for (size_t i = 0; i < parent.childCount(); ++i) {
    const cs::SceneObject& child = *parent.child(i);
    if (child.activeSelf() && !child.GetComponent<T>())
      report.Add(child, "an active {} needs its {}", what, T::kTypeName);
  }
}

void CheckStage(const cs::SceneObject& stageObject, Report& report) {
  const BlockController* stage = stageObject.GetComponent<BlockController>();
  if (!stage) {
    report.Add(stageObject, "every child of trsBlock must be a stage (BlockController)");
    return;
  }
  // Templates are held inactive: look through inactive objects too.
  const cs::NavigationSurface* floor =
      stageObject.GetComponentInChildren<cs::NavigationSurface>(true);
  // The chain reports at most one floor problem per stage: CheckFloor runs only once a surface
  // with a renderer is found, and its empty string means no problem. Only the surface found by the
  // search above is checked.
  if (!floor)
    report.Add(stageObject, "the stage needs a floor with a NavigationSurface");
  else if (!floor->object().GetComponent<cs::MeshRenderer>())
    report.Add(floor->object(),
               "the floor's NavigationSurface needs a MeshRenderer on the same "
               "object: its bounds give the stage's depth");
  else if (const std::string problem = floor->CheckFloor(); !problem.empty())
    report.Add(floor->object(), "the floor cannot carry a navigation mesh: {}", problem);
  // The size test must come first, since it keeps the two index reads inside the array. Points
  // after the second are not checked.
  if (stage->arrPoint.size() < 2 || !stage->arrPoint[0] || !stage->arrPoint[1])
    report.Add(stageObject, "arrPoint needs the standing point and the exit point");
  if (stage->limitShoot < 0) report.Add(stageObject, "limitShoot must be 0 (unlimited) or more");
  // The three parents are optional: one that is not set is skipped without a problem.
  if (const cs::SceneObject* enemies = stage->trsEnemy.get()) CheckEnemies(*enemies, report);
  if (const cs::SceneObject* hostages = stage->trsHostages.get())
    CheckMembers<HostageController>(*hostages, "hostage", report);
  if (const cs::SceneObject* obstacles = stage->trsObstacles.get())
    CheckMembers<ObstaclesController>(*obstacles, "obstacle", report);
}

}  // namespace

std::vector<std::string> ValidateLevel(const cs::SceneObject& levelRoot, const std::string& file) {
  std::vector<std::string> problems;
  Report report(levelRoot, file, problems);
  const LevelController* level = levelRoot.GetComponent<LevelController>();
  // The player and the stages are reached through the LevelController, so without it this is the
  // only problem listed.
  if (!level) {
    report.Add(levelRoot, "a level's root needs a LevelController");
    return problems;
  }
  CheckPlayer(*level, report);
  const cs::SceneObject* blocks = level->trsBlock.get();
  if (!blocks || blocks->childCount() == 0) {
    report.Add(levelRoot, "trsBlock must name the parent of at least one stage");
    return problems;
  }
  // Inactive stages are checked too, unlike inactive children of a stage's enemy, hostage and
  // obstacle parents.
  for (size_t i = 0; i < blocks->childCount(); ++i)
    CheckStage(*blocks->child(i), report);
  return problems;
}

}  // namespace curveshot
