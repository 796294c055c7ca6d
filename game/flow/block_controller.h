#pragma once
// BlockController: one stage of a level. Links its enemies and obstacles to itself, counts its
// live enemies, tells the level when the last one died, and starts, stops and releases its
// enemies and hostages when the level asks.
//
// - Creation: finds the navigation surface of its floor (the first one on itself or an active
//   descendant). First frame: rebuilds that surface's mesh from the scene as it stands.
// - Init (called by the level): live count = active children of trsEnemy.
// - A stage hands over to the level at most once: a death reported after it was cleared is
//   ignored, so no second transition can start.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace cs {
class NavigationSurface;
class SceneObject;
}  // namespace cs

namespace curveshot {

class LevelController;

class BlockController : public cs::Component {
 public:
  CS_COMPONENT(BlockController)

  // Authored.
  cs::Ref<cs::SceneObject> trsEnemy;      ///< parent of the enemies (EnemyController each)
  cs::Ref<cs::SceneObject> trsHostages;   ///< parent of the hostages (HostageController each)
  cs::Ref<cs::SceneObject> trsObstacles;  ///< parent of the obstacles (ObstaclesController each)
  std::vector<cs::Ref<cs::SceneObject>> arrPoint;  ///< [0] player's standing point, [1] exit
  int32_t numberEnemyLive = 0;                     ///< replaced by Init
  bool isDone = false;
  int32_t limitShoot = 0;  ///< shots allowed here; 0 = unlimited. Stage 0's is never read.

  // Links made at run time.
  cs::Ref<LevelController> levelController;
  cs::Ref<cs::NavigationSurface> navMesh;

  void DescribeFields(cs::FieldVisitor& v) override;
  void DescribeState(cs::FieldVisitor& v) override;

  int32_t NumberEnemyLive() const { return numberEnemyLive; }
  bool IsDone() const { return isDone; }  ///< cleared: handed over to the level
  void SetNumberEnemyLive(int32_t value) { numberEnemyLive = value; }
  LevelController* Level() const;
  const std::vector<cs::Ref<cs::SceneObject>>& ArrPoint() const { return arrPoint; }
  cs::SceneObject* TrsEnemy() const;
  cs::SceneObject* TrsHostages() const;
  int32_t LimitShoot() const { return limitShoot; }
  cs::NavigationSurface* NavMesh() const;

  void Init(LevelController* level);
  /// One enemy of this stage died; the last one (with the player alive) clears the stage.
  void EnemyDie();
  void StartAllMove();
  void StartAllStop();
  void AllHostageMoveOut();

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
};

}  // namespace curveshot
