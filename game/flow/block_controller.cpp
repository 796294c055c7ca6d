/*
 * Runs one stage between the level above it and the enemies, obstacles and hostages below it. Init
 * must come before any death is reported, because it sets the live count and hands each active
 * enemy and obstacle the link back to this stage. Deaths then arrive at EnemyDie, which passes the
 * cleared stage up to the level. Orders travel the other way: the level's start, stop and release
 * calls are passed on to the active children that carry the matching controller.
 */
#include "game/flow/block_controller.h"

#include "engine/core/scene_object.h"
#include "engine/nav/navigation_surface.h"
#include "game/flow/level_controller.h"
#include "game/opponents/enemy_controller.h"
#include "game/opponents/hostage_controller.h"
#include "game/opponents/obstacles_controller.h"
#include "game/shooting/player_controller.h"

namespace curveshot {

void BlockController::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "trsEnemy", trsEnemy);
  Field(v, "trsHostages", trsHostages);
  Field(v, "trsObstacles", trsObstacles);
  Field(v, "arrPoint", arrPoint);
  Field(v, "numberEnemyLive", numberEnemyLive);
  Field(v, "isDone", isDone);
  Field(v, "limitShoot", limitShoot, kShotLimits);
}

// The links found or set at run time are described here, apart from the authored fields in
// DescribeFields.
void BlockController::DescribeState(cs::FieldVisitor& v) {
  Field(v, "levelController", levelController);
  Field(v, "navMesh", navMesh);
}

LevelController* BlockController::Level() const {
  return levelController.get();
}

cs::NavigationSurface* BlockController::NavMesh() const {
  return navMesh.get();
}

cs::SceneObject* BlockController::TrsEnemy() const {
  return trsEnemy.get();
}

cs::SceneObject* BlockController::TrsHostages() const {
  return trsHostages.get();
}

void BlockController::OnCreated() {
  navMesh = object().GetComponentInChildren<cs::NavigationSurface>();
}

void BlockController::OnFirstFrame() {
  if (cs::NavigationSurface* surface = navMesh.get()) surface->BuildNavMesh();
}

void BlockController::Init(LevelController* level) {
  levelController = level;
  cs::SceneObject* enemies = trsEnemy.get();
  // Starts from all children and takes off the inactive ones: 4 children with 1 inactive give 3.
  // Without an enemy parent the count is 0, whatever number was authored.
  numberEnemyLive = enemies ? static_cast<int32_t>(enemies->childCount()) : 0;
  if (enemies) {
    for (size_t i = 0; i < enemies->childCount(); ++i) {
      cs::SceneObject* child = enemies->child(i);
      if (!child->activeSelf()) {
        // An inactive child also gets no link to this stage.
        --numberEnemyLive;
      } else if (EnemyController* enemy = child->GetComponent<EnemyController>()) {
        enemy->blockController = this;
      }
    }
  }
  if (cs::SceneObject* obstacles = trsObstacles.get()) {
    for (size_t i = 0; i < obstacles->childCount(); ++i) {
      cs::SceneObject* child = obstacles->child(i);
      if (!child->activeSelf()) continue;
      if (ObstaclesController* obstacle = child->GetComponent<ObstaclesController>())
        obstacle->blockController = this;
    }
  }
}

void BlockController::EnemyDie() {
  // A stage hands over to the level once: a death counted after it was cleared would start a
  // second move to the next stage.
  if (isDone) return;
  // With 2 enemies alive, the first death leaves 1 and returns below; the second leaves 0 and goes
  // on to the player check.
  --numberEnemyLive;
  if (numberEnemyLive > 0) return;
  LevelController* level = levelController.get();
  if (!level) return;
  PlayerController* player = level->GetPlayerController();
  // If the player is already dead, the count stays lowered but the stage is not marked done, so a
  // lost level does not also move on.
  if (!player || !player->IsLive()) return;
  // Set before the call, so a death reported while the level handles the clear already stops at
  // the check above.
  isDone = true;
  level->Handle_DoneBlock();
}

void BlockController::StartAllMove() {
  cs::SceneObject* enemies = trsEnemy.get();
  if (!enemies) return;
  for (size_t i = 0; i < enemies->childCount(); ++i) {
    // Children are looked up afresh on each call, so an enemy switched off since Init gets no
    // order.
    cs::SceneObject* child = enemies->child(i);
    if (!child->activeSelf()) continue;
    if (EnemyController* enemy = child->GetComponent<EnemyController>()) enemy->StartMovePlayer();
  }
}

void BlockController::StartAllStop() {
  cs::SceneObject* enemies = trsEnemy.get();
  if (!enemies) return;
  for (size_t i = 0; i < enemies->childCount(); ++i) {
    cs::SceneObject* child = enemies->child(i);
    if (!child->activeSelf()) continue;
    if (EnemyController* enemy = child->GetComponent<EnemyController>())
      enemy->StartStopMovePlayer(nullptr, 0);
  }
}

void BlockController::AllHostageMoveOut() {
  cs::SceneObject* hostages = trsHostages.get();
  if (!hostages) return;
  for (size_t i = 0; i < hostages->childCount(); ++i) {
    cs::SceneObject* child = hostages->child(i);
    if (!child->activeSelf()) continue;
    if (HostageController* hostage = child->GetComponent<HostageController>())
      hostage->MoveToTarget();
  }
}

}  // namespace curveshot
