#include "game/opponents/enemy_controller.h"
#include "game/services/blast_push.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/navigation_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/haptics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_image.h"
#include "game/flow/block_controller.h"
#include "game/flow/level_controller.h"
#include "game/fx/impact_feedback.h"
#include "game/shooting/player_controller.h"

namespace curveshot {
namespace {

// All in seconds of real time unless noted.
constexpr float kCheerAfterAttack = 1.0f;
constexpr float kAttackWindUp = 0.5f;  // from the attack animation to the player's death
constexpr float kPushDelay = 0.2f;
constexpr float kPushSeconds = 0.5f;  // game time
constexpr float kBlastRecovery = 0.85f;
constexpr float kDeathTimeScale = 0.2f;
const cs::Vec3 kBlastSlide{0, 0, 1};  // [Units: m] world space
// The dead keep their colours, dimmed and cooled a little.
constexpr cs::Color kDeathTint{0.46f, 0.44f, 0.5f, 1};

}  // namespace

void EnemyController::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "eEnemyType", eEnemyType);
  Field(v, "hP", hP, {0, 9999});
  Field(v, "imgHP", imgHP);
  Field(v, "damageChest", damageChest, {0, 9999});
  Field(v, "damageHand", damageHand, {0, 9999});
  Field(v, "f_ForceBack", f_ForceBack);
  Field(v, "trs_Points", trs_Points);
  Field(v, "speedMove", speedMove);
  Field(v, "matDie", matDie);
  Field(v, "isLive", isLive);
  Field(v, "int_IndexPoints", int_IndexPoints);
}

void EnemyController::DescribeState(cs::FieldVisitor& v) {
  Field(v, "blockController", blockController);
  Field(v, "player", player);
  Field(v, "agent", agent);
  Field(v, "isAllowMove", isAllowMove);
  Field(v, "isWatingUnMove", isWatingUnMove);
  Field(v, "isAttacking", isAttacking);
  Field(v, "isVitory", isVitory);
  Field(v, "hpOrigin", hpOrigin);
  Field(v, "rb", rb);
  Field(v, "bl_Back", bl_Back);
}

BlockController* EnemyController::GetBlockController() const {
  return blockController.get();
}

void EnemyController::SetBlockController(BlockController* block) {
  blockController = block;
}

LevelController* EnemyController::Level() const {
  BlockController* block = blockController.get();
  return block ? block->Level() : nullptr;
}

// ---- Lifecycle ---------------------------------------------------------------------------

void EnemyController::OnCreated() {
  agent = object().GetComponent<cs::NavigationAgent>();
  rb = object().GetComponent<cs::Rigidbody>();
  // Taken before any hit, because SetHP divides by it; later changes of hP leave the bar's scale
  // alone.
  hpOrigin = static_cast<float>(hP);
  if (eEnemyType == EEnemy::BOSS) FillHealthBar(1);
}

void EnemyController::OnFirstFrame() {
  // The level is reached through the block, so the block must be set by now; otherwise player is
  // left empty, and OnUpdate does nothing while it is.
  if (LevelController* level = Level()) player = level->GetPlayerController();
  if (cs::NavigationAgent* a = agent.get()) a->speed = speedMove;
  if (speedMove == 0) {
    PlayAnimIdle.Invoke();
    SetIsAllowMove(false);
  }
}

void EnemyController::OnUpdate() {
  PlayerController* target = player.get();
  LevelController* level = Level();
  if (!target || !level) return;
  const LevelController* playerLevel = target->GetLevelController();
  const bool failed = level->GetEStatusLevel() == EStatusLevel::FAIL;
  if (!isAttacking && playerLevel && playerLevel->IsStart() && !failed) {
    // The reach test ignores isLive on purpose: a dead enemy that lies this close still bars
    // shooting, but StartStopMovePlayer stops short for it (no wind-up, no cheer).
    if (glm::distance(transform().position(), target->transform().position()) < kAttackDistance)
      StartAttack();
    // speedMove is tested as well because StartMovePlayer sets isAllowMove even for an enemy that
    // stands still. When StartAttack has just run for a live enemy, isAllowMove is already false,
    // so it does not steer in that frame.
    if (isLive && isAllowMove && speedMove != 0) Steer();
  } else if (failed && isLive && !isVitory) {
    isVitory = true;
    PlayVitory.Invoke();
  }
}

void EnemyController::OnDestroyed() {
  if (cs::TweenSystem* tweens = world().GetSystem<cs::TweenSystem>())
    tweens->Kill(cs::TweenId(this));
  // The push-back's tween dies with this object without completing: give the time scale back
  // rather than leave the next level in slow motion.
  if (pushingBack_) world().time().SetTimeScale(1);
}

// ---- Approach and attack -----------------------------------------------------------------

void EnemyController::Steer() {
  cs::NavigationAgent* a = agent.get();
  PlayerController* target = player.get();
  if (!a || !target) return;
  if (eEnemyType == EEnemy::BOSS) {
    const int32_t count = static_cast<int32_t>(trs_Points.size());
    // With three waypoints, reaching index 1 stores 2 and returns, while reaching index 2 stores
    // 3, ends the loop and starts the chase in the same frame. With an empty list or an index
    // outside it, the boss chases at once. A distance of exactly 0.5 m counts as reached.
    while (int_IndexPoints >= 0 && int_IndexPoints < count) {
      const cs::SceneObject* point = trs_Points[static_cast<size_t>(int_IndexPoints)].get();
      if (point) {
        const cs::Vec3 goal = point->transform().position();
        if (glm::distance(transform().position(), goal) > kWaypointReach) {
          a->SetDestination(goal);
          return;
        }
      }
      // Reached (or missing): the next frame heads for the next waypoint, unless that was the
      // last one, in which case the chase starts now.
      if (++int_IndexPoints < count) return;
    }
  }
  a->SetDestination(target->transform().position());
}

void EnemyController::StartAttack() {
  // Set even when the enemy is dead, so the shooting ban is issued once and not on every frame
  // within reach.
  isAttacking = true;
  if (PlayerController* target = player.get()) target->SetIsAllowShoot(false);
  // Counted from here in real time, the wind-up ends at 0.5 s and the cheer follows at 1.0 s, so
  // the level receives the attack before the enemy cheers.
  StartStopMovePlayer([this] { WindUp(); }, kCheerAfterAttack);
}

void EnemyController::WindUp() {
  PlayAnimAttack.Invoke();
  // Not tagged with the enemy: an enemy killed during the wind-up still kills the player.
  Tweens(world())
      .DelayedCall(kAttackWindUp,
                   [this] {
                     LevelController* level = Level();
                     // Copied so that the level's callback does not read this enemy when it runs;
                     // the check inside covers a player that is gone by then.
                     cs::Ref<PlayerController> victim = player;
                     if (!level) return;
                     level->Handle_Enemy_Attack_Player([victim] {
                       if (PlayerController* p = victim.get()) p->PlayerDie();
                     });
                   })
      .SetIgnoreTimeScale()
      .SetTarget(*this);
}

void EnemyController::StartMovePlayer() {
  if (speedMove == 0)
    PlayAnimIdle.Invoke();
  else
    PlayAnimRun.Invoke();
  isAllowMove = true;
  if (eEnemyType == EEnemy::BOSS) ShowHealthBar(true);
}

void EnemyController::StartStopMovePlayer(std::function<void()> befero, float time) {
  // Comes before the isLive check, so a dead enemy loses its tagged tweens too, such as the slide
  // of BackToMe.
  Tweens(world()).Kill(cs::TweenId(this));
  if (!isLive) return;
  StopAgent();
  if (cs::Rigidbody* body = rb.get()) body->SetConstraints(cs::Freeze::kAll);
  SetIsAllowMove(false);
  // Runs once the enemy is frozen and before the cheer is scheduled. The cheer tests isLive again,
  // since the enemy may die during the delay.
  if (befero) befero();
  Tweens(world())
      .DelayedCall(time,
                   [this] {
                     if (isLive) PlayVitory.Invoke();
                   })
      .SetIgnoreTimeScale()
      .SetTarget(*this);
}

// ---- Properties --------------------------------------------------------------------------

void EnemyController::SetIsLive(bool value) {
  isLive = value;
  if (!value) StopAgent();
}

void EnemyController::SetIsAllowMove(bool value) {
  isAllowMove = value;
  if (!value) StopAgent();
}

void EnemyController::StopAgent() {
  if (cs::NavigationAgent* a = agent.get()) a->isStopped = true;
}

void EnemyController::RestartAgent() {
  if (cs::NavigationAgent* a = agent.get()) a->isStopped = false;
}

// ---- Hits and death ----------------------------------------------------------------------

void EnemyController::SetHP(int32_t value) {
  hP = value;
  // With hpOrigin 10, a value of 7 fills 0.7 of the bar, and a value of -3 gives -0.3, which
  // FillHealthBar clamps to 0. An hpOrigin of 0 empties the bar instead of dividing by zero.
  FillHealthBar(hpOrigin != 0 ? static_cast<float>(value) / hpOrigin : 0.0f);
  if (hP <= 0) {
    EnemyDie();
    return;
  }
  PlayAnimDamageHand.Invoke();
  // Closes both gates. Recovery opens them in two steps, steering at 1.5 s and the agent's stop
  // flag at 2.0 s of real time, so destinations set in between do not move the boss yet.
  SetIsAllowMove(false);
  PlayAnimRun.Invoke();
  // Untagged: a second hit schedules its own recovery and does not cancel the first one's.
  Tweens(world())
      .DelayedCall(kStunSeconds,
                   [this] {
                     isAllowMove = true;
                     isWatingUnMove = true;
                     cs::log::Error("DelayedCall");
                     Tweens(world())
                         .DelayedCall(kStunRestartSeconds, [this] { RestartAgent(); })
                         .SetIgnoreTimeScale()
                         .SetTarget(*this);
                   })
      .SetIgnoreTimeScale()
      .SetTarget(*this);
}

void EnemyController::EnemyDie() {
  // Each call adds one to the count without looking for an earlier death, so callers must get here
  // once per life. The count goes up before the death hook, so it is current when the stage hears
  // of the death.
  if (LevelController* level = Level()) level->SetCountEnemyDie(level->CountEnemyDie() + 1);
  Tweens(world()).Kill(cs::TweenId(this));
  if (cs::Haptics* haptics = cs::Haptics::Of(world())) haptics->Vibrate();
  ImpactFeedback::Play(eEnemyType == EEnemy::BOSS ? EImpact::BOSS_DIE : EImpact::KILL);
  PlayAnimDie.Invoke();
  SetIsAllowMove(false);
  if (cs::Rigidbody* body = rb.get()) body->SetConstraints(cs::Freeze::kAll);
  PutDeathMaterial();
  if (eEnemyType == EEnemy::BOSS) BackToMeWhenDie();
}

void EnemyController::PutDeathMaterial() {
  // The death material goes on the first renderer (the hips), and every part of the figure is
  // darkened through its renderer's colour: the body reads as dead but keeps its own colours, so
  // a fallen boss still looks like that boss and not like a grey mannequin.
  cs::MeshRenderer* first = object().GetComponentInChildren<cs::MeshRenderer>(
      /*includeInactive=*/true);
  if (first && !matDie.name.empty()) first->material.name = matDie.name;
  std::vector<cs::MeshRenderer*> renderers;
  object().GetComponentsInChildren(renderers, /*includeInactive=*/true);
  for (cs::MeshRenderer* renderer : renderers) {
    cs::Color& c = renderer->color;
    c = {c.r * kDeathTint.r, c.g * kDeathTint.g, c.b * kDeathTint.b, c.a};
  }
}

void EnemyController::BoomExplosion(cs::SceneObject* boom) {
  // Cleared up front, whereas a disc's kill leaves it to the death hook. Hit zones ignore contacts
  // from here on, and the end of the slide in BackToMe returns without restarting the agent.
  SetIsLive(false);
  EnemyDie();
  BackToMe();
  PushByBlast(rb.get(), boom, transform().position());
  if (cs::CapsuleCollider* capsule = object().GetComponent<cs::CapsuleCollider>())
    capsule->SetEnabled(true);
}

void EnemyController::BackToMe() {
  Tweens(world())
      .DelayedCall(kPushDelay,
                   [this] {
                     // The goal is worked out when the delay ends, from where the enemy then
                     // stands: 1 m along world z, whichever way it faces. The id lets
                     // StartStopMovePlayer, EnemyDie and OnDestroyed cancel the slide.
                     Tweens(world())
                         .Move(transform(), transform().position() + kBlastSlide, kPushSeconds)
                         .SetId(this)
                         .OnComplete([this] {
                           // bl_Back is a latch, false from the end of a slide until its 0.85 s
                           // recovery is over, so another slide ending in that time schedules no
                           // second restart.
                           if (!isLive || !bl_Back) return;
                           bl_Back = false;
                           Tweens(world())
                               .DelayedCall(kBlastRecovery,
                                            [this] {
                                              RestartAgent();
                                              bl_Back = true;
                                            })
                               .SetIgnoreTimeScale()
                               .SetId(this)
                               .SetTarget(*this);
                         });
                   })
      .SetIgnoreTimeScale()
      .SetTarget(*this);
}

void EnemyController::BackToMeWhenDie() {
  StopAgent();
  // Disabled as well as stopped, so that navigation leaves the position to the move below.
  if (cs::NavigationAgent* a = agent.get()) a->SetEnabled(false);
  // Neither step is tagged: the push-back of a dying boss always runs to its end.
  Tweens(world())
      .DelayedCall(kPushDelay,
                   [this] {
                     // pushingBack_ is set only along with the slow motion, so OnDestroyed resets
                     // the time scale only while this enemy holds it down.
                     if (LevelController* level = Level()) {
                       level->SetTimeScale(kDeathTimeScale);
                       pushingBack_ = true;
                     }
                     // Opposite to where the boss faces: at z 10, looking along -z with
                     // f_ForceBack 1, it ends at z 11.
                     const cs::Vec3 back =
                         transform().position() - transform().forward() * f_ForceBack;
                     // At a time scale of 0.2, the 0.5 s of game time last 2.5 s of real time.
                     Tweens(world()).Move(transform(), back, kPushSeconds).OnComplete([this] {
                       pushingBack_ = false;
                       if (LevelController* level = Level()) level->SetTimeScale(1);
                       ShowHealthBar(false);
                     });
                   })
      .SetIgnoreTimeScale()
      .SetTarget(*this);
}

void EnemyController::AddForce(const cs::Vec3& vDir) {
  if (cs::Rigidbody* body = rb.get()) body->AddForce(vDir);
}

// ---- Health bar --------------------------------------------------------------------------

void EnemyController::FillHealthBar(float fraction) {
  if (cs::UiImage* bar = imgHP.get()) bar->fillAmount = std::clamp(fraction, 0.0f, 1.0f);
}

void EnemyController::ShowHealthBar(bool show) {
  cs::UiImage* bar = imgHP.get();
  if (!bar) return;
  cs::Canvas* canvas = bar->object().GetComponentInParent<cs::Canvas>();
  // Only a bar the boss carries itself: never switch off a shared canvas (the HUD).
  if (!canvas || !canvas->object().IsDescendantOf(object())) return;
  // Switches the whole canvas, so whatever else sits under it appears and disappears with the bar.
  canvas->object().SetActive(show);
}

}  // namespace curveshot
