/*
 * Carries one level from creation through play to its win or loss. Creation builds the stage list
 * and the enemy total, and StartLevel then opens shooting and sets the first stage moving. A
 * cleared stage comes in through Handle_DoneBlock and goes on to StageTransition, while used-up
 * shots come in through CheckShotsOut and end in FailLevel. eStatusLevel is the shared gate: the
 * win, fail and hand-over paths test it first, so the first result stands. Delayed calls and
 * tweens are tagged with the level, which lets PlayerStopMove cancel a stage move that is under
 * way.
 */
#include "game/flow/level_controller.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/nav/navigation_surface.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween_system.h"
#include "game/devtools/auto_destroy.h"
#include "game/flow/block_controller.h"
#include "game/flow/stage_transition.h"
#include "game/fx/m_cache.h"
#include "game/fx/sound_manager.h"
#include "game/shooting/bezier.h"
#include "game/shooting/bezier_curve.h"
#include "game/shooting/bullet_controller.h"
#include "game/shooting/camera_controller.h"
#include "game/shooting/player_controller.h"
#include "game/ui/process_bar_controller.h"
#include "game/ui/result_screens.h"
#include "game/ui/ui_gameplay_controller.h"
#include "game/ui/ui_manager.h"

namespace curveshot {
namespace {

// Both count real time: a fail restores the time scale, but these must not wait on slow motion.
constexpr float kPlayerTweensKillAgain = 0.2f;
constexpr float kEnemiesStopAgain = 0.6f;
constexpr float kFxWinLifetime = 2.0f;

}  // namespace

void LevelController::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "playerController", playerController);
  Field(v, "trsBlock", trsBlock);
  Field(v, "trsBullet", trsBullet);
  Field(v, "arrBlock", arrBlock);
  Field(v, "eStatusLevel", eStatusLevel);
}

void LevelController::DescribeState(cs::FieldVisitor& v) {
  Field(v, "currentBlock", currentBlock);
  Field(v, "countChestShoot", countChestShoot);
  Field(v, "countToPower", countToPower);
  Field(v, "isPower", isPower);
  Field(v, "limitShoot", limitShoot, kShotLimits);
  Field(v, "currentShoot", currentShoot, kShotLimits);
  Field(v, "isEnemyAttackPlayer", isEnemyAttackPlayer);
  Field(v, "isStart", isStart);
  Field(v, "countEnemyDie", countEnemyDie);
  Field(v, "totalEnemy", totalEnemy);
  Field(v, "failReason", failReason);
}

PlayerController* LevelController::GetPlayerController() const {
  return playerController.get();
}

void LevelController::SetIsPower(bool /*value*/) {
  // The power shot is switched off in this game: every disc already has power from its
  // construction, so the level never hands one out.
  isPower = false;
}

// The holder is created on demand and stored, so later throws share one parent. AnyDiscFlying
// searches the direct children of that same holder, so a disc parented elsewhere would not be seen
// in the air.
cs::SceneObject* LevelController::TrsBullet() {
  if (cs::SceneObject* holder = trsBullet.get()) return holder;
  cs::SceneObject* holder = world().CreateObject("trsBullets", &object());
  trsBullet = holder;
  return holder;
}

// The count is stored even when there is no HUD or bar to show it. The casts keep the division in
// floating point: 3 kills of 12 give 0.25, where integer division would give 0.
void LevelController::SetCountEnemyDie(int32_t value) {
  countEnemyDie = value;
  // A level without enemies has nothing to show progress on: 0, not 0/0.
  const float fraction =
      totalEnemy > 0 ? static_cast<float>(value) / static_cast<float>(totalEnemy) : 0.0f;
  if (UIGameplayController* hud = UIManager::Gameplay())
    if (ProcessBarController* bar = hud->ProcessBar()) bar->UpdateValue(fraction);
}

// Callers must check for null: it is returned for an index outside the list and also for a stage
// that was listed without a BlockController.
BlockController* LevelController::CurrentBlockController() const {
  if (currentBlock < 0 || currentBlock >= static_cast<int32_t>(arrBlock.size())) return nullptr;
  return arrBlock[currentBlock].get();
}

void LevelController::OnCreated() {
  if (PlayerController* player = playerController.get()) player->SetLevelController(this);
  arrBlock.clear();
  cs::SceneObject* blocks = trsBlock.get();
  if (!blocks) return;
  arrBlock.reserve(blocks->childCount());
  for (size_t i = 0; i < blocks->childCount(); ++i) {
    BlockController* block = blocks->child(i)->GetComponent<BlockController>();
    // A child without a BlockController still takes a slot, as null, so that indexes keep matching
    // child order: if child 1 is broken, child 2 stays at index 2. Loops over arrBlock therefore
    // have to skip nulls.
    arrBlock.emplace_back(block);
    if (!block) {
      cs::log::Error("LevelController: stage {} has no BlockController", blocks->child(i)->Path());
      continue;
    }
    block->Init(this);
    totalEnemy += block->NumberEnemyLive();
  }
}

void LevelController::OnFirstFrame() {
  if (CameraController* camera = CameraController::OfMainCamera(world()))
    if (PlayerController* player = playerController.get()) camera->SetTrsTarget(&player->object());
  UpdateDistanceBullet();
}

// Sets only the z of the curve's middle and end points; x and y keep their values. A missing stage
// or player returns silently, while an incomplete setup is logged and leaves the curve as it was.
void LevelController::UpdateDistanceBullet() {
  BlockController* stage = CurrentBlockController();
  PlayerController* player = playerController.get();
  if (!stage || !player) return;
  cs::NavigationSurface* nav = stage->NavMesh();
  BezierCurve* curve = player->object().GetComponent<BezierCurve>();
  if (!nav || !curve || curve->points.size() < 3 || stage->ArrPoint().empty() ||
      !stage->ArrPoint()[0]) {
    cs::log::Error(
        "LevelController: cannot fit the aim to stage {}: it needs a floor with a "
        "navigation surface, a start point and a player with an aim curve",
        stage->object().Path());
    return;
  }
  const cs::SceneObject& floor = nav->object();
  // Stays 0 when the floor has no mesh renderer, and the aim then reaches the floor object's
  // position instead of its far edge.
  float halfDepth = 0;
  if (const cs::MeshRenderer* renderer = floor.GetComponent<cs::MeshRenderer>())
    halfDepth = renderer->worldBounds().extents.z;
  // Distance along z from the stage's first point to the floor's far edge. With the floor at z 10,
  // a half depth of 15 and the point at z -3, d is 28, so the end point gets 28 and the middle
  // point 14.
  const float d =
      floor.transform().position().z + halfDepth - stage->ArrPoint()[0]->transform().position().z;
  curve->points[2].z = d;
  curve->points[1].z = d * 0.5f;
}

// Only stage 0 is set moving here; later stages are started by the stage transition.
void LevelController::StartLevel() {
  SetCountEnemyDie(0);
  isStart = true;
  if (PlayerController* player = playerController.get()) player->SetIsAllowShoot(true);
  if (UIGameplayController* hud = UIManager::Gameplay()) hud->Show(EUIGameplayType::NORMAL_BATTLE);
  if (!arrBlock.empty())
    if (BlockController* first = arrBlock[0].get()) first->StartAllMove();
}

void LevelController::DoneLevel() {
  // A lost level stays lost, whatever still happens behind its lose card.
  if (eStatusLevel == EStatusLevel::FAIL) return;
  // Set before the animation, sound and effect run, so a FailLevel call arriving during them
  // already finds DONE and returns.
  eStatusLevel = EStatusLevel::DONE;
  if (PlayerController* player = playerController.get()) {
    player->PlayAnimVitory.Invoke();
    player->SetIsMoving(false);
    player->WinWin();
  }
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayWin();
  ShowFxWin();
}

void LevelController::ShowFxWin() {
  MCache* cache = MCache::Instance();
  PlayerController* player = playerController.get();
  if (!cache || !player) return;
  MCache::SpawnOneShot(world(), cache->FxWin(), player->transform().position(), kFxWinLifetime);
}

void LevelController::FailLevel(EFailReason why) {
  // A won level stays won: a disc or a hit that would fail it comes after the last enemy fell.
  if (eStatusLevel == EStatusLevel::DONE) return;
  // The reason and the lose card's contents are filled in before the card is shown. Without a
  // UIManager or lose screen the level is still lost and stopped.
  failReason = why;
  if (SoundManager* sound = SoundManager::Instance()) sound->StopBG();
  cs::log::Error("FailLevel");
  if (UIManager* ui = UIManager::Instance())
    if (UILoseController* lose = ui->UILose()) {
      lose->UpdateNumberEnemyDie(countEnemyDie);
      lose->UpdateFailReason(why);
      lose->Show();
    }
  // Undoes slow motion that may be running at the moment of the loss, since the time scale belongs
  // to the world and would outlast this level.
  SetTimeScale(1);
  eStatusLevel = EStatusLevel::FAIL;
  StopMoveAllEnemy();
  PlayerStopMove();
  // Scheduled after PlayerStopMove, because that call kills the tweens under this level's id and
  // must not catch this second stop.
  Tweens(world())
      .DelayedCall(kEnemiesStopAgain, [this] { StopMoveAllEnemy(); })
      .SetIgnoreTimeScale()
      .SetTarget(*this);
}

// Goes through the whole stage list, not just the current stage, because enemies of the next one
// may already have been started.
void LevelController::StopMoveAllEnemy() {
  for (const cs::Ref<BlockController>& block : arrBlock)
    if (BlockController* b = block.get()) b->StartAllStop();
}

void LevelController::PlayerStopMove() {
  cs::TweenSystem& tweens = Tweens(world());
  // The level's own tweens go first, which ends a run or hop between stages. The delayed call
  // below carries the level as its target, so it has to be created after this kill.
  tweens.Kill(cs::TweenId(this));
  PlayerController* player = playerController.get();
  if (!player) return;
  tweens.KillTarget(player->transform());
  tweens.KillTarget(*player);
  // The delayed pass looks the player up again through the reference, so a player gone within
  // those 0.2 seconds is skipped. It repeats the kill for the component's tweens, not for the
  // transform's.
  cs::Ref<PlayerController> ref(player);
  tweens
      .DelayedCall(kPlayerTweensKillAgain,
                   [this, ref] {
                     if (PlayerController* p = ref.get()) Tweens(world()).KillTarget(*p);
                   })
      .SetIgnoreTimeScale()
      .SetTarget(*this);
}

void LevelController::SetTimeScale(float timeScale) {
  world().time().SetTimeScale(timeScale);
}

// The flag works as a latch: nothing in this class clears it, so one attack is let through per
// level copy. An empty action still blocks shooting and sets the latch.
void LevelController::Handle_Enemy_Attack_Player(const std::function<void()>& action) {
  if (isEnemyAttackPlayer) return;
  if (PlayerController* player = playerController.get()) {
    player->SetIsAllowShoot(false);
    if (BezierCurve* curve = player->object().GetComponent<BezierCurve>()) curve->ClearPointShow();
  }
  if (action) action();
  isEnemyAttackPlayer = true;
}

void LevelController::Handle_DoneBlock() {
  // The last enemy fell after the level was lost (a disc still in the air): no run, no win.
  if (eStatusLevel == EStatusLevel::FAIL) return;
  StageTransition::Begin(*this);
}

// Reads the reference directly instead of calling TrsBullet, so a mere query does not create a
// holder. No holder means no disc has been thrown under it.
bool LevelController::AnyDiscFlying() const {
  const cs::SceneObject* holder = trsBullet.get();
  if (!holder) return false;
  for (size_t i = 0; i < holder->childCount(); ++i)
    if (const BulletController* disc = holder->child(i)->GetComponent<BulletController>())
      if (disc->IsFlying()) return true;
  return false;
}

void LevelController::CheckShotsOut() {
  // With a limit of 3, a call made while the third disc is in the air returns here, and the call
  // at the end of its flight decides. That disc must already report IsFlying as false by then, or
  // the loss is missed.
  if (eStatusLevel != EStatusLevel::DOING || !ShotsUsedUp() || AnyDiscFlying()) return;
  const BlockController* stage = CurrentBlockController();
  // The last shot may have cleared the stage, in which case the used-up limit no longer matters.
  if (!stage || stage->IsDone()) return;
  if (PlayerController* player = playerController.get()) player->SetIsAllowShoot(false);
  FailLevel(EFailReason::OUT_OF_SHOTS);
}

// The curve starts at vS for t = 0 and ends at vE for t = 1, but does not touch vB: with heights
// 0, 5 and 0 the middle of the hop is at 2.5.
cs::Vec3 LevelController::GetPoint(float t, const cs::Vec3& vS, const cs::Vec3& vB,
                                   const cs::Vec3& vE) const {
  // The hop's points are given in world space and mapped through the level's own placement,
  // which is the identity for a level at the origin.
  return transform().TransformPoint(Bezier::GetPoint(vS, vB, vE, t));
}

}  // namespace curveshot
