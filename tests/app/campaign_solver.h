#pragma once
// A small solver that plays a level from touches, like a careful player: whenever the player may
// throw, it aims (leading a running enemy) at a drum among several enemies or else at the nearest
// living enemy, along a curve a finger can bend that keeps clear of hostages and of drums that
// would blow up a hostage; under a shot limit it also keeps clear of crates (they stop the disc)
// and waits for each disc to land. It can also play badly on purpose (a Blunder), or make one
// given throw of its own at the first throw of a stage and play on from there (a FanThrow).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/nav/navigation_agent.h"
#include "game/flow/block_controller.h"
#include "game/opponents/enemy_controller.h"
#include "game/opponents/hostage_animation.h"
#include "game/opponents/hostage_controller.h"
#include "game/opponents/object_deco_controller.h"
#include "game/opponents/obstacles_controller.h"
#include "game/shooting/bezier.h"
#include "tests/app/aim_solver.h"
#include "tests/app/game_fixture.h"

namespace cs::app {

using curveshot::BlockController;
using curveshot::EnemyController;
using curveshot::ObstaclesController;

using curveshot::BlockController;
using curveshot::EnemyController;
using curveshot::ObstaclesController;

inline constexpr float kChest = 1.3f;
// How close the disc's centre may pass a hostage (its capsule 0.4 + the disc 0.4 + a margin).
inline constexpr float kClearance = 1.1f;
// Seconds from the release to the disc leaving the hand (the throw clip's Shoot event, 7 frames
// after the release), and the few frames of aiming before it.
inline constexpr float kReleaseToDisc = 0.15f;
// A drum is worth a disc when at least this many living enemies stand this far inside its blast
// (they keep running while the disc flies).
inline constexpr int kDrumWorth = 2;
inline constexpr float kDrumMargin = 0.4f;
// How long the solver waits for a safe throw to open up before it gives up.
inline constexpr int kPatienceFrames = 180;
// An enemy whose run is more than 30 degrees off the straight line to its goal is rounding
// something.
inline constexpr float kStraightCos = 0.866f;
// A throw meant to miss keeps this far from every enemy, drum and hostage.
inline constexpr float kMissMargin = 1.0f;
// The finger stays this far (a fraction of the screen's width) inside the screen's sides.
inline constexpr float kScreenEdge = 0.03f;

// Ways to lose a level on purpose.
enum class Blunder { kNone, kStandStill, kHitHostage, kWasteShots, kDrumByHostage };

// One aim choice of the fan the campaign figures try at the first throw of a stage: the finger
// held at screen fraction (x, kFanHoldY) instead of where the solver would aim.
struct FanThrow {
  int stage = 0;   ///< index of the stage whose first throw this is
  float x = 0.5f;  ///< [Limit: 0..1] the finger's x as a fraction of the screen's width
};
inline constexpr float kFanHoldY = 0.6f;  // the height the solver holds its finger at

class CampaignSolver : public GameScenario {
 public:
  // What a level's play came to: throws per stage and the closest any enemy came.
  struct Record {
    std::vector<int> throws;
    float closest = 1e9f;
    std::string Summary() const {
      std::string out = "throws per stage:";
      for (int n : throws)
        out += " " + std::to_string(n);
      char buf[64];
      std::snprintf(buf, sizeof buf, "; closest enemy %.1f m", closest);
      return out + buf;
    }
  };

  // The objects a throw must keep clear of on a stage: its hostages and the drums beside them.
  std::vector<Vec3> Forbidden() const { return Forbidden(*Level().CurrentBlockController()); }
  std::vector<Vec3> Forbidden(const BlockController& stage) const {
    std::vector<Vec3> out;
    std::vector<Vec3> hostages;
    if (const SceneObject* parent = stage.TrsHostages())
      for (size_t i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->activeSelf())
          hostages.push_back(parent->child(i)->transform().position());
    out = hostages;
    for (const ObstaclesController* drum : Drums(stage))
      for (const Vec3& h : hostages)
        if (glm::distance(h, drum->transform().position()) < drum->radius + 0.5f)
          out.push_back(drum->transform().position());
    return out;
  }

  // The drums still standing on a stage.
  std::vector<const ObstaclesController*> Drums() const {
    return Drums(*Level().CurrentBlockController());
  }
  std::vector<const ObstaclesController*> Drums(const BlockController& stage) const {
    std::vector<const ObstaclesController*> out;
    if (const SceneObject* parent = stage.trsObstacles.get())
      for (size_t i = 0; i < parent->childCount(); ++i) {
        const SceneObject& o = *parent->child(i);
        const auto* drum = o.GetComponent<ObstaclesController>();
        if (o.activeSelf() && !o.destroyRequested() && drum &&
            drum->eType == curveshot::EObstacle::DRUM_BLAST)
          out.push_back(drum);
      }
    return out;
  }

  // Whether a finger on the screen can bend the curve through `target`.
  bool Reachable(const Vec3& target) const {
    const Vec2 aim = AimAt(session_->world(), Curve(), target);
    return aim.x >= kScreenEdge && aim.x <= 1 - kScreenEdge;
  }

  // Whether the curve through `target` keeps clear of every forbidden point, all the way to
  // the curve's end (a disc flies on through enemies).
  bool Clear(const Vec3& target, const std::vector<Vec3>& forbidden) const {
    return Margin(target, forbidden) >= kClearance;
  }

  // How close (across the floor) the curve through `target` comes to any of `points`.
  float Margin(const Vec3& target, const std::vector<Vec3>& points) const {
    const BezierCurve& curve = Curve();
    const Vec3 p0 = curve.points[0], p2 = curve.points[2];
    const Vec3 p1{BentP1X(curve, target), curve.points[1].y, curve.points[1].z};
    float margin = 1e9f;
    for (int i = 0; i <= 60; ++i) {
      const Vec3 p =
          curve.transform().TransformPoint(curveshot::Bezier::GetPoint(p0, p1, p2, i / 60.0f));
      for (const Vec3& f : points)
        margin = std::min(margin, glm::distance(Vec2(p.x, p.z), Vec2(f.x, f.z)));
    }
    return margin;
  }

  // Seconds until a disc thrown now reaches the depth of `p`: the throw's wind-up, then the
  // flight, which eases out (fast at first) over the disc's f_SpeedMove.
  float TimeToReach(const Vec3& p) const {
    const BezierCurve& curve = Curve();
    const float depth = curve.points[2].z * 14.0f / 15.0f;  // the path ends at t = 14/15
    const float z = curve.transform().InverseTransformPoint(p).z - curve.points[0].z;
    const float u = std::clamp(z / (depth - curve.points[0].z), 0.0f, 1.0f);
    float flight = 1.0f;
    if (curve.disc.resolved)
      if (const auto* disc = curve.disc.resolved->root().GetComponent<BulletController>())
        flight = disc->f_SpeedMove;
    return kReleaseToDisc + flight * (1.0f - std::sqrt(1.0f - u));
  }

  // Where an enemy will be after `seconds`: it keeps heading for its agent's destination (the
  // player, or a boss's next waypoint) and stops there. It moves at its present speed, or at
  // full speed while it is still setting off.
  Vec3 After(const SceneObject& enemy, float seconds) const {
    const Vec3 now = enemy.transform().position();
    const auto* agent = enemy.GetComponent<NavigationAgent>();
    const auto* controller = enemy.GetComponent<EnemyController>();
    if (!agent || !controller || !controller->IsAllowMove() || agent->isStopped ||
        !agent->hasDestination())
      return now;
    Vec3 way = agent->destination() - now;
    way.y = 0;
    const float left = glm::length(way);
    if (left < 1e-3f) return now;
    Vec3 velocity = agent->velocity();
    velocity.y = 0;
    const float speed = glm::length(velocity);
    // Under way it follows its path (round a wall, say); setting off, it heads straight out.
    if (speed < 0.5f * agent->speed && left > 1.0f) velocity = way * (agent->speed / left);
    const float run = glm::length(velocity) * seconds;
    return now + velocity * (std::min(run, left) / std::max(run, 1e-3f)) * seconds;
  }

  // An enemy allowed to move that has not yet picked where to go is about to set off: its lead
  // is unknown for a frame.
  bool SettingOff(const SceneObject& enemy) const {
    const auto* agent = enemy.GetComponent<NavigationAgent>();
    const auto* controller = enemy.GetComponent<EnemyController>();
    return agent && controller && controller->IsAllowMove() && controller->speedMove > 0 &&
           !agent->hasDestination();
  }

  // An enemy rounding an obstacle (its run points away from where it is going) cannot be led
  // well; a player waits until it comes out.
  bool Turning(const SceneObject& enemy) const {
    const auto* agent = enemy.GetComponent<NavigationAgent>();
    if (!agent || !agent->hasDestination()) return false;
    Vec3 velocity = agent->velocity(), way = agent->destination() - enemy.transform().position();
    velocity.y = way.y = 0;
    if (glm::length(velocity) < 0.5f * agent->speed || glm::length(way) < 1.0f) return false;
    return glm::dot(glm::normalize(velocity), glm::normalize(way)) < kStraightCos;
  }

  // Where to aim at an enemy so that a disc thrown now meets it: a good player leads.
  Vec3 Lead(const SceneObject& enemy) const {
    Vec3 at = enemy.transform().position();
    for (int i = 0; i < 3; ++i)
      at = After(enemy, TimeToReach(at));
    return at;
  }

  std::vector<const SceneObject*> LiveEnemies() const {
    std::vector<const SceneObject*> live;
    const BlockController& stage = *Level().CurrentBlockController();
    const SceneObject* parent = stage.TrsEnemy();
    if (!parent) return live;
    for (size_t i = 0; i < parent->childCount(); ++i) {
      const SceneObject& o = *parent->child(i);
      const auto* e = o.GetComponent<EnemyController>();
      if (o.activeSelf() && e && e->IsLive()) live.push_back(&o);
    }
    return live;
  }

  // A drum that a safe disc can reach and whose blast would take several enemies at once.
  std::optional<Vec3> PickDrum(const std::vector<const SceneObject*>& live,
                               const std::vector<Vec3>& forbidden) const {
    for (const ObstaclesController* drum : Drums()) {
      const Vec3 at = drum->transform().position();
      if (std::find(forbidden.begin(), forbidden.end(), at) != forbidden.end()) continue;
      const float when = TimeToReach(at);
      int caught = 0;
      for (const SceneObject* enemy : live)
        if (glm::distance(After(*enemy, when), at) < drum->radius - kDrumMargin) ++caught;
      const Vec3 target = at + Vec3(0, kChest, 0);
      if (caught >= kDrumWorth && Reachable(target) && Clear(target, forbidden)) return target;
    }
    return std::nullopt;
  }

  // The crates still standing on the current stage: each stops the disc that touches it.
  std::vector<Vec3> Crates() const {
    std::vector<curveshot::ObjectDecoController*> props;
    Level().CurrentBlockController()->object().GetComponentsInChildren(props);
    std::vector<Vec3> out;
    for (const curveshot::ObjectDecoController* prop : props)
      if (!prop->object().destroyRequested()) out.push_back(prop->transform().position());
    return out;
  }

  // A safe aim: a drum among several enemies, else the nearest living enemy that has one.
  std::optional<Vec3> PickTarget() const {
    std::vector<const SceneObject*> live = LiveEnemies();
    std::vector<Vec3> forbidden = Forbidden();
    // Under a shot limit a disc stopped by a crate is a shot lost: aim clear of them too.
    if (Level().LimitShoot() != 0)
      for (const Vec3& crate : Crates())
        forbidden.push_back(crate);
    if (std::optional<Vec3> drum = PickDrum(live, forbidden)) return drum;
    const Vec3 me = Player().transform().position();
    std::sort(live.begin(), live.end(), [&](const SceneObject* a, const SceneObject* b) {
      return glm::distance(a->transform().position(), me) <
             glm::distance(b->transform().position(), me);
    });
    for (const SceneObject* enemy : live) {
      if (SettingOff(*enemy) || Turning(*enemy)) continue;
      const Vec3 lead = Lead(*enemy);
      for (float dx : {0.0f, -0.2f, 0.2f, -0.4f, 0.4f}) {
        const Vec3 target = lead + Vec3(dx, kChest, 0);
        if (Reachable(target) && Clear(target, forbidden)) return target;
      }
    }
    return std::nullopt;
  }

  // Discs still flying (those of a cleared stage are only deactivated).
  int DiscsInFlight() const {
    int n = 0;
    for (const SceneObject* disc : Discs())
      if (disc->activeInHierarchy()) ++n;
    return n;
  }

  void Watch(Record& record) const {
    const size_t stage = static_cast<size_t>(Level().CurrentBlock());
    if (record.throws.size() <= stage) record.throws.resize(stage + 1, 0);
    const Vec3 me = Player().transform().position();
    for (const SceneObject* enemy : LiveEnemies())
      record.closest = std::min(record.closest, glm::distance(enemy->transform().position(), me));
  }

  // What lost the level, for the failure message.
  std::string WhyFailed() const {
    std::string why = "the level failed on stage " + std::to_string(Level().CurrentBlock());
    const BlockController& stage = *Level().CurrentBlockController();
    if (const SceneObject* parent = stage.TrsHostages())
      for (size_t i = 0; i < parent->childCount(); ++i)
        if (const auto* anim = parent->child(i)->GetComponent<curveshot::HostageAnimation>())
          if (anim->isDie) return why + ": hostage " + parent->child(i)->name() + " died";
    if (!Player().IsLive()) return why + ": an enemy reached the player";
    if (Level().LimitShoot() != 0 && Level().CurrentShoot() >= Level().LimitShoot())
      return why + ": the shots ran out with " + std::to_string(LiveEnemies().size()) +
             " enemies standing";
    return why;
  }

  // Whether the level has a stage where `blunder` can happen (stage 0's limit is never read).
  bool Offers(Blunder blunder) const {
    const auto& stages = Level().arrBlock;
    for (size_t k = 0; k < stages.size(); ++k) {
      const BlockController& stage = *stages[k];
      const SceneObject* hostages = stage.TrsHostages();
      const bool hasHostage = hostages && hostages->childCount() > 0;
      switch (blunder) {
        case Blunder::kNone:
        case Blunder::kStandStill:
          return true;
        case Blunder::kHitHostage:
          if (hasHostage) return true;
          break;
        case Blunder::kWasteShots:
          if (k > 0 && stage.LimitShoot() > 0) return true;
          break;
        case Blunder::kDrumByHostage:
          if (hasHostage && Forbidden(stage).size() > hostages->childCount()) return true;
          break;
      }
    }
    return false;
  }

  // A throw that loses the level on purpose, on a stage where `blunder` can happen; nothing
  // where it cannot (the solver then plays on as usual).
  std::optional<Vec3> BlunderTarget(Blunder blunder) {
    const BlockController& stage = *Level().CurrentBlockController();
    const Vec3 chest(0, kChest, 0);
    switch (blunder) {
      case Blunder::kHitHostage:
        if (const SceneObject* parent = stage.TrsHostages())
          for (size_t i = 0; i < parent->childCount(); ++i)
            if (parent->child(i)->activeSelf()) {
              const Vec3 at = parent->child(i)->transform().position() + chest;
              if (Reachable(at)) return at;
            }
        return std::nullopt;
      case Blunder::kDrumByHostage: {
        const std::vector<Vec3> forbidden = Forbidden();
        for (const ObstaclesController* drum : Drums()) {
          const Vec3 at = drum->transform().position();
          if (std::find(forbidden.begin(), forbidden.end(), at) != forbidden.end() &&
              Reachable(at + chest))
            return at + chest;
        }
        return std::nullopt;
      }
      case Blunder::kWasteShots:
        // On the first limited stage where a throw can miss everything as the fight starts.
        if (Level().LimitShoot() == 0) return std::nullopt;
        if (wasteStage_ < 0) {
          std::optional<Vec3> miss = Miss();
          if (miss) wasteStage_ = Level().CurrentBlock();
          return miss;
        }
        // Once at it, the throws go wide even where nothing is quite clear.
        return wasteStage_ == Level().CurrentBlock() ? Miss(0) : std::nullopt;
      case Blunder::kNone:
      case Blunder::kStandStill:
        break;
    }
    return std::nullopt;
  }

  // The widest throw from every enemy (now and in a moment), drum and hostage, if it keeps at
  // least `margin` from them.
  std::optional<Vec3> Miss(float margin = kMissMargin) const {
    std::vector<Vec3> avoid = Forbidden();
    for (const ObstaclesController* drum : Drums())
      avoid.push_back(drum->transform().position());
    for (const SceneObject* enemy : LiveEnemies()) {
      avoid.push_back(enemy->transform().position());
      avoid.push_back(After(*enemy, 0.6f));
    }
    const Vec3 me = Player().transform().position();
    std::optional<Vec3> best;
    float widest = margin;
    for (float ahead : {3.0f, 5.0f, 7.0f})
      for (float x = -3.0f; x <= 3.0f; x += 0.25f) {
        const Vec3 at = me + Vec3(x, kChest, ahead);
        if (!Reachable(at)) continue;
        const float margin = Margin(at, avoid);
        if (margin > widest) widest = margin, best = at;
      }
    return best;
  }

  int wasteStage_ = -1;  // the stage whose shots are being wasted

  // Plays the level to its end; returns why it did not end in a win ("" when it did). With a
  // blunder, the first stage where it can happen is played badly on purpose. With a fan throw,
  // the first throw of that stage goes where the fan throw says instead of where the solver
  // would aim, and the play ends ("" for a win) as soon as that stage is cleared.
  std::string Solve(Record& record, Blunder blunder = Blunder::kNone,
                    std::optional<FanThrow> fan = std::nullopt) {
    StartLevel();
    wasteStage_ = -1;
    int blocked = 0;  // frames in a row without a safe throw
    for (int frame = 0; frame < 60 * 120; ++frame) {
      if (Level().GetEStatusLevel() == EStatusLevel::DONE) return "";
      if (Level().GetEStatusLevel() == EStatusLevel::FAIL) return WhyFailed();
      if (fan && Level().arrBlock[static_cast<size_t>(fan->stage)]->isDone) return "";
      Watch(record);
      // Under a shot limit every disc counts: wait to see what the last one did.
      const bool careful =
          Level().LimitShoot() != 0 && DiscsInFlight() > 0 && wasteStage_ != Level().CurrentBlock();
      if (blunder == Blunder::kStandStill) {
        session_->Frame();
        continue;
      }
      if (Player().IsAllowShoot() && !Player().IsMoving() && !careful) {
        std::optional<Vec3> target = BlunderTarget(blunder);
        if (!target && blunder == Blunder::kWasteShots && wasteStage_ == Level().CurrentBlock()) {
          session_->Frame();  // no clean miss this moment: wait for one
          continue;
        }
        if (!target) target = PickTarget();
        if (!target) {
          // An enemy passing a hostage may step clear of it; a player waits that long.
          if (++blocked > kPatienceFrames)
            return "no safe throw on stage " + std::to_string(Level().CurrentBlock());
          session_->Frame();
          continue;
        }
        blocked = 0;
        int& thrown = record.throws[static_cast<size_t>(Level().CurrentBlock())];
        const bool fanThrow = fan && fan->stage == Level().CurrentBlock() && thrown == 0;
        ++thrown;
        session_->Down(0.5f, 0.6f);
        session_->Frame();
        const Vec2 aim =
            fanThrow ? Vec2(fan->x, kFanHoldY) : AimAt(session_->world(), Curve(), *target);
        session_->Move(aim.x, aim.y);
        session_->Frames(2);
        session_->Up();
        // Until the disc has left the hand; the next throw may follow while it flies.
        session_->Frames(30);
        continue;
      }
      session_->Frame();
    }
    return "no end after two minutes";
  }
};

}  // namespace cs::app
