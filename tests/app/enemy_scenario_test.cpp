// Enemies and the boss in a small test arena (tests/content/enemy_arena), played headless with
// the shipped templates: a throw that kills, the boss's hit points and bar, its stun and its
// death push-back, the attack that kills the player, and the cheer after a failed level.
//
// Arena: stage 0 holds "Runner" (chases the player) and "Statue" (speedMove 0, on the centre
// line); stage 1 holds "Boss" (hP 10, chest 3, hand 1, two waypoints) and "Guard" (speedMove 0).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/nav/navigation_agent.h"
#include "engine/physics/collider.h"
#include "engine/platform/haptics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_image.h"
#include "game/flow/block_controller.h"
#include "game/opponents/enemy_animition.h"
#include "game/opponents/enemy_controller.h"
#include "tests/app/game_fixture.h"

namespace cs::app {
namespace {

using curveshot::BlockController;
using curveshot::EnemyAnimition;
using curveshot::EnemyController;

// Paths start at the level's object, so they resolve only once PlayArena has loaded the arena. The
// two zone paths below start at an enemy's own object instead.
constexpr const char* kRunner = "Blocks/Stage 0/Enemies/Runner";
constexpr const char* kStatue = "Blocks/Stage 0/Enemies/Statue";
constexpr const char* kBoss = "Blocks/Stage 1/Enemies/Boss";
constexpr const char* kChest = "Model/Hips/Spine/Chest/Hit Chest";
constexpr const char* kHandL = "Model/Hips/Spine/Chest/UpperArm.L/LowerArm.L/Hand.L/Hit Hand.L";

// Tests call PlayArena first, then look enemies up in the level it loaded. A test that plays the
// arena once per case looks them up again each time, because a reference belongs to the level it
// was found in.
class EnemyScenario : public GameScenario {
 protected:
  // The shipped content with the arena added, played as the only level.
  // A case of a table plays it again from the start.
  void PlayArena() { PlayTestLevels({"arena"}, "tests/content/enemy_arena/levels"); }

  // The path must name an object that has an EnemyController, since both lookups are dereferenced
  // directly.
  EnemyController& Enemy(const char* path) const {
    return *Level().object().Find(path)->GetComponent<EnemyController>();
  }
  BlockController& Stage(int i) const { return *Level().arrBlock[i].get(); }
  const Animator& AnimatorOf(const EnemyController& enemy) const {
    return *enemy.object().GetComponentInChildren<Animator>();
  }
  // The zones hang under the model's bones, so a position holds only for the moment it is read.
  // Callers read it right before they drop a disc there.
  Vec3 ZoneAt(const EnemyController& enemy, const char* zone) const {
    return enemy.object().Find(zone)->transform().position();
  }

  // A disc that appears at `where`: the next physics step reports it to the zones it overlaps.
  // Without power it ends on its first hit, so each call is one hit.
  BulletController* DropDisc(const Vec3& where, bool power = false) {
    // The disc is built by hand, without a throw, so no aiming is involved and its place is exact.
    // Nothing has been hit when this returns: the caller must run a frame before it checks the
    // result.
    World& world = session_->world();
    SceneObject* disc = world.CreateObject("Test Disc", Level().TrsBullet());
    disc->SetTag("Bullet");
    disc->transform().SetPosition(where);
    world.CreateObject("Trail", disc)->AddComponent<TrailRenderer>();
    auto* sphere = disc->AddComponent<SphereCollider>();
    sphere->SetTrigger(true);
    sphere->SetRadius(0.02f);
    auto* bullet = disc->AddComponent<BulletController>();
    bullet->SetIsPower(power);
    return bullet;
  }
};

TEST_F(EnemyScenario, OneThrownDiscKillsAnOrdinaryEnemy) {
  PlayArena();
  EnemyController& statue = Enemy(kStatue);
  const int liveBefore = Stage(0).NumberEnemyLive();
  const Haptics* haptics = Haptics::Of(session_->world());
  const int64_t vibrations = haptics->vibrationCount();
  std::vector<Color> colours;
  {
    std::vector<MeshRenderer*> parts;
    statue.object().GetComponentsInChildren(parts);
    for (const MeshRenderer* part : parts)
      colours.push_back(part->color);
  }
  StartLevel();
  Throw(0.5f, 0.6f);  // straight down the centre line, where the statue stands
  ASSERT_GT(FramesUntil([&] { return !statue.IsLive(); }, 240), 0) << "the disc missed";

  EXPECT_EQ(Level().CountEnemyDie(), 1);
  EXPECT_EQ(Stage(0).NumberEnemyLive(), liveBefore - 1);
  EXPECT_EQ(haptics->vibrationCount(), vibrations + 1);
  EXPECT_TRUE(statue.object().GetComponent<EnemyAnimition>()->isDie);
  EXPECT_EQ(Level().GetEStatusLevel(), EStatusLevel::DOING) << "unlimited shots: no fail";
  // Dead, but still himself: the death material on the first part, and every part darkened
  // from its own colour (the same hue, a fraction of the brightness), not one grey for all.
  std::vector<MeshRenderer*> parts;
  statue.object().GetComponentsInChildren(parts);
  ASSERT_FALSE(parts.empty());
  EXPECT_EQ(parts[0]->material.name, "enemy_dead");
  EXPECT_EQ(parts[1]->material.name, "enemy_shirt") << "the others keep their own material";
  for (size_t i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(parts[i]->object().Path());
    const Color& c = parts[i]->color;
    const Color& was = colours[i];
    EXPECT_LT(c.r, was.r * 0.6f);
    EXPECT_GT(c.r, was.r * 0.3f);
    EXPECT_LT(c.b, was.b * 0.6f);
    EXPECT_EQ(c.a, was.a);
  }
  session_->Frames(30);
  EXPECT_EQ(AnimatorOf(statue).currentStateName(), "die");
  EXPECT_TRUE(Enemy(kRunner).IsLive()) << "the runner was off the disc's path";
}

TEST_F(EnemyScenario, BossHitPointsFallByZoneAndTheBarShowsThem) {
  struct Case {
    const char* zone;
    int hitsToDie;
    std::vector<float> fills;  // after the first hits
    int chestCount;            // the level's count of chest hits in a row at the end
  };
  // A chest hit takes 3 of the boss's 10 points: 7, 4 and 1 are left, and the fourth hit takes
  // more than remains, yet the bar must stop at 0. A hand hit takes 1, so ten are needed; only the
  // first three bar values are listed. Hand hits must leave the chest count at 0.
  const Case cases[] = {{kChest, 4, {0.7f, 0.4f, 0.1f}, 4}, {kHandL, 10, {0.9f, 0.8f, 0.7f}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    PlayArena();
    EnemyController& boss = Enemy(kBoss);
    const UiImage& bar = *boss.imgHP.get();
    EXPECT_EQ(bar.fillAmount, 1.0f);
    EXPECT_FALSE(bar.object().activeInHierarchy()) << "hidden until the boss's fight starts";
    StartLevel();
    // The boss belongs to stage 1 while the level starts on stage 0. Calling this directly starts
    // its fight without clearing the first stage.
    boss.StartMovePlayer();
    EXPECT_TRUE(bar.object().activeInHierarchy());

    for (int hit = 1; hit <= c.hitsToDie; ++hit) {
      // Being alive before each hit and dead after the loop together pin the exact number of hits.
      ASSERT_TRUE(boss.IsLive()) << "died early, on hit " << hit;
      DropDisc(ZoneAt(boss, c.zone));
      session_->Frame();
      if (hit <= static_cast<int>(c.fills.size())) {
        EXPECT_NEAR(bar.fillAmount, c.fills[hit - 1], 1e-6f) << "hit " << hit;
      }
    }
    EXPECT_FALSE(boss.IsLive());
    EXPECT_EQ(bar.fillAmount, 0.0f);
    EXPECT_EQ(Level().CountEnemyDie(), 1);
    EXPECT_EQ(Level().CountChestShoot(), c.chestCount) << "discs without power count chest hits";
  }
}

TEST_F(EnemyScenario, ABossWalksItsWaypointsAndAHitStunsItForTwoSecondsOfRealTime) {
  PlayArena();
  EnemyController& boss = Enemy(kBoss);
  const NavigationAgent& agent = *boss.agent.get();
  const Vec3 first = boss.trs_Points[0]->transform().position();
  StartLevel();
  boss.StartMovePlayer();
  // The index moves on to 1 when the boss reaches waypoint 0, so the position checked next must
  // lie within reach of that first point.
  ASSERT_GT(FramesUntil([&] { return boss.int_IndexPoints == 1; }), 0) << "never reached it";
  EXPECT_LE(glm::distance(boss.transform().position(), first), EnemyController::kWaypointReach);
  session_->Frames(10);
  EXPECT_EQ(agent.destination(), boss.trs_Points[1]->transform().position());

  // The finger stays down for the rest of the test, which keeps time at half speed. That tells the
  // two clocks apart: two real seconds are 120 frames, while two seconds of game time would take
  // 240, far outside the tolerance of two frames.
  session_->Down(kOpenX, kOpenY);  // aiming: time runs at half speed
  session_->Frame();
  ASSERT_EQ(TimeScale(), 0.5f);
  // The capture must exist before the hit, so that messages logged from the hit through the stun
  // are seen by the check below.
  LogCapture log;
  DropDisc(ZoneAt(boss, kChest));
  session_->Frame();
  ASSERT_EQ(boss.HP(), 7);
  EXPECT_TRUE(agent.isStopped);
  EXPECT_FALSE(boss.IsAllowMove());
  const int steer = FramesUntil([&] { return boss.IsAllowMove(); });
  EXPECT_NEAR(steer * kDt, EnemyController::kStunSeconds, 2 * kDt) << "real time, not game time";
  EXPECT_TRUE(log.Contains(LogLevel::kError, "DelayedCall"));
  EXPECT_TRUE(agent.isStopped) << "steering first, walking half a second later";
  // Counted from the frame in which steering came back, so this measures the second delay alone
  // and not the time since the hit.
  const int walk = FramesUntil([&] { return !agent.isStopped; });
  EXPECT_NEAR(walk * kDt, EnemyController::kStunRestartSeconds, 2 * kDt);
}

TEST_F(EnemyScenario, ADyingBossIsPushedBackInSlowMotionAndTheTimeScaleComesBack) {
  PlayArena();
  EnemyController& boss = Enemy(kBoss);
  StartLevel();
  boss.StartMovePlayer();
  session_->Frames(5);
  // As when the boss is the stage's last enemy: shooting stops, so the aim no longer writes the
  // time scale each frame.
  Player().SetIsAllowShoot(false);
  const Vec3 from = boss.transform().position();
  // Taken before the death, so the expected end point rests on the way the boss faced while alive.
  const Vec3 back = -boss.transform().forward() * boss.f_ForceBack;
  boss.SetHP(0);
  EXPECT_FALSE(boss.IsLive());
  EXPECT_FALSE(boss.agent->enabled());

  // The first wait runs at normal speed, so 0.2 s is about 12 frames. The second runs at a fifth
  // of the speed, so 0.5 s of game time takes 2.5 real seconds, about 150 frames.
  const int slow = FramesUntil([&] { return TimeScale() != 1.0f; });
  EXPECT_NEAR(slow * kDt, 0.2f, 2 * kDt);
  EXPECT_EQ(TimeScale(), 0.2f);
  const int push = FramesUntil([&] { return TimeScale() == 1.0f; });
  EXPECT_NEAR(push * kDt, 0.5f / 0.2f, 3 * kDt) << "0.5 s of game time at a fifth of the speed";
  EXPECT_NEAR(glm::distance(boss.transform().position(), from + back), 0, 1e-3f);
  EXPECT_FALSE(boss.imgHP->object().activeInHierarchy()) << "the bar goes once it is over";
}

TEST_F(EnemyScenario, ABlastKillsTheEnemyAndSlidesItOneMetre) {
  PlayArena();
  EnemyController& runner = Enemy(kRunner);
  StartLevel();
  session_->Frames(20);
  SceneObject* boom = session_->world().CreateObject("Boom");
  // The blast is offset by one metre along both x and z, but the slide expected below is one metre
  // along z alone: the sideways part must not bend or lengthen it.
  boom->transform().SetPosition(runner.transform().position() + Vec3(1, 0, -1));
  runner.BoomExplosion(boom);
  EXPECT_FALSE(runner.IsLive());
  EXPECT_EQ(Level().CountEnemyDie(), 1);
  EXPECT_TRUE(runner.object().GetComponent<CapsuleCollider>()->enabled()) << "a body to fall with";
  const Vec3 from = runner.transform().position();
  // 12 frames are the delay and 30 the slide, with one frame to spare.
  session_->Frames(12 + 31);  // 0.2 s of real time, then the 0.5 s slide
  EXPECT_NEAR(glm::distance(runner.transform().position(), from + Vec3(0, 0, 1)), 0, 1e-3f);
  EXPECT_TRUE(runner.bl_Back) << "dead: no recovery starts";
}

TEST_F(EnemyScenario, AnEnemyCloserThanOneMetreKillsThePlayerHalfASecondLaterEvenIfItDies) {
  PlayArena();
  EnemyController& statue = Enemy(kStatue);
  // Two seconds of play must leave the statue at this place, which shows that the attack further
  // down comes only from moving it by hand.
  const Vec3 start = statue.transform().position();
  StartLevel();
  session_->Frames(120);
  EXPECT_EQ(AnimatorOf(statue).currentStateName(), "idle");
  EXPECT_FALSE(statue.agent->hasDestination()) << "speedMove 0 never steers";
  EXPECT_EQ(statue.transform().position(), start);

  const Vec3 player = Player().transform().position();
  // The distance check is strict: 1.0 m must not start an attack, and 0.999 m must start one
  // within a single frame.
  statue.transform().SetPosition(player + Vec3(0, 0, 1.0f));
  session_->Frames(3);
  EXPECT_FALSE(statue.isAttacking) << "exactly 1 m is not close enough";
  statue.transform().SetPosition(player + Vec3(0, 0, 0.999f));
  session_->Frame();
  ASSERT_TRUE(statue.isAttacking);
  EXPECT_FALSE(Player().IsAllowShoot());
  session_->Frame();
  EXPECT_EQ(AnimatorOf(statue).currentStateName(), "attack");

  // The attack has already begun, so this death must not call off the blow.
  statue.EnemyDie();  // killed during the wind-up
  const int death = FramesUntil([&] { return !Player().IsLive(); });
  // Two frames had passed before the count began: the one that started the attack and the one that
  // let the animator follow. They are added back to measure the whole wind-up.
  EXPECT_NEAR((death + 2) * kDt, 0.5f, 2 * kDt);
  EXPECT_EQ(Level().GetEStatusLevel(), EStatusLevel::FAIL);
}

TEST_F(EnemyScenario, TheRunnerReachesThePlayerAndTheLevelFails) {
  PlayArena();
  EnemyController& runner = Enemy(kRunner);
  StartLevel();
  const Vec3 start = runner.transform().position();
  session_->Frame();
  EXPECT_EQ(AnimatorOf(runner).currentStateName(), "run");
  ASSERT_GT(FramesUntil([&] { return runner.isAttacking; }, 900), 0) << "it never got there";
  EXPECT_LT(glm::distance(runner.transform().position(), Player().transform().position()),
            EnemyController::kAttackDistance);
  const float seconds = glm::distance(start, Player().transform().position()) / runner.speedMove;
  // This is a loose lower bound. The runner stops short of the player by the attack distance,
  // which the factor 0.8 allows for: 10 m at 2 m/s would have to take more than 4 s.
  EXPECT_GT(session_->frame() * kDt, seconds * 0.8f) << "no faster than its speed";
  // 60 frames are twice the half second between the start of an attack and the player's death.
  ASSERT_GT(FramesUntil([&] { return Level().GetEStatusLevel() == EStatusLevel::FAIL; }, 60), 0);
  EXPECT_FALSE(Player().IsLive());
}

TEST_F(EnemyScenario, TheKillerStopsAtItsReachFacingThePlayerAndStaysThere) {
  // An idle player is reached by an ordinary enemy on stage 0 and by the boss on stage 1. The
  // attack starts closer than 1 m as ever; what is checked is where the killer ends up: still at
  // its reach, and its body (the chest bone, which the punch swings) short of the player, at the
  // fail and a second later, after the punch and into the cheer.
  struct Case {
    const char* enemy;
    int stage;
  };
  for (const Case& c : {Case{kRunner, 0}, Case{kBoss, 1}}) {
    SCOPED_TRACE(c.enemy);
    PlayArena();
    StartLevel();
    if (c.stage == 1) {
      Enemy(kRunner).EnemyDie();
      Enemy(kStatue).EnemyDie();
      ASSERT_GT(FramesUntil([&] { return Level().currentBlock == 1 && Player().IsAllowShoot(); }),
                0);
    }
    EnemyController& killer = Enemy(c.enemy);
    ASSERT_GT(FramesUntil([&] { return killer.isAttacking; }, 1800), 0) << "it never got there";
    const int toDeath = FramesUntil([&] { return !Player().IsLive(); }, 60);
    ASSERT_GT(toDeath, 0);
    EXPECT_NEAR(toDeath * kDt, 0.5f, 2 * kDt) << "the player dies when he always did";
    const auto flat = [](Vec3 v) { return Vec3(v.x, 0, v.z); };
    const auto check = [&](const char* when) {
      SCOPED_TRACE(when);
      const Vec3 player = flat(Player().transform().position());
      const Vec3 at = flat(killer.transform().position());
      EXPECT_GE(glm::distance(at, player), 0.9f);
      EXPECT_LT(glm::distance(at, player), EnemyController::kAttackDistance);
      EXPECT_GT(glm::dot(flat(killer.transform().forward()), glm::normalize(player - at)), 0.9f)
          << "it faces the player";
      // Along the line from the player to the killer: how far the player's figure (standing, or
      // fallen with its legs towards the killer) reaches, and where the killer's begins.
      const Vec3 d = glm::normalize(at - player);
      const auto reach = [&](const EnemyController* e, float sign) {
        std::vector<MeshRenderer*> parts;
        (e ? e->object() : Player().object()).GetComponentsInChildren(parts);
        float extreme = sign > 0 ? -1e9f : 1e9f;
        for (const MeshRenderer* part : parts) {
          const Bounds b = part->worldBounds();
          const float centre = glm::dot(flat(b.center) - player, d);
          const float half = glm::dot(glm::abs(flat(b.extents)), glm::abs(d));
          extreme = sign > 0 ? std::max(extreme, centre + half) : std::min(extreme, centre - half);
        }
        return extreme;
      };
      if (std::string(when) == "at the fail") {  // the blow lands, short of his middle
        for (const char* hand : {"Model/Hips/Spine/Chest/UpperArm.L/LowerArm.L/Hand.L",
                                 "Model/Hips/Spine/Chest/UpperArm.R/LowerArm.R/Hand.R"})
          EXPECT_GT(glm::dot(flat(killer.object().Find(hand)->transform().position()) - player, d),
                    0.05f)
              << "the killer's fist goes through the player";
      } else {
        EXPECT_GT(reach(&killer, -1), reach(nullptr, 1))
            << "the killer stands on the fallen player";
      }
    };
    check("at the fail");
    session_->Frames(60);
    check("a second later");
  }
}

TEST_F(EnemyScenario, AfterAFailEveryLivingEnemyCheers) {
  PlayArena();
  EnemyController& runner = Enemy(kRunner);
  EnemyController& statue = Enemy(kStatue);
  int runnerCheers = 0, statueCheers = 0;
  // The listeners count into locals of this test, and are added before the level starts so that no
  // cheer is missed.
  runner.PlayVitory.AddListener([&] { ++runnerCheers; });
  statue.PlayVitory.AddListener([&] { ++statueCheers; });
  StartLevel();
  session_->Frames(30);
  // The statue must be dead before the level fails, or it would be among the living when the cheer
  // goes out.
  statue.EnemyDie();
  Level().FailLevel();
  session_->Frames(60);
  EXPECT_GE(runnerCheers, 1);
  EXPECT_TRUE(runner.isVitory) << "once from its own frame update";
  EXPECT_TRUE(runner.agent->isStopped);
  EXPECT_EQ(statueCheers, 0) << "the dead do not cheer";
  EXPECT_FALSE(statue.isVitory);
  EXPECT_EQ(AnimatorOf(runner).currentStateName(), "victory");
}

TEST_F(EnemyScenario, AHitWithTheLastShotFailsOnlyWhenItLeavesHitPoints) {
  struct Case {
    const char* enemy;
    int hP;  // before the hit; -1 keeps the authored value
    bool fails;
  };
  const Case cases[] = {
      {kStatue, -1, false},  // ordinary enemies are authored with hP 0
      {kBoss, -1, true},     // 10 - 3 leaves 7
      {kBoss, 3, false},     // 3 - 3: the boss dies
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.enemy) + " hP " + std::to_string(c.hP));
    PlayArena();
    EnemyController& enemy = Enemy(c.enemy);
    // 0 is a real value for hP, so only a negative one means that the authored value stays.
    if (c.hP >= 0) enemy.hP = c.hP;
    StartLevel();
    Level().SetLimitShoot(3);
    // With the count at the limit no shots are left. The disc dropped next stands for the last one
    // already in flight.
    Level().SetCurrentShoot(3);
    DropDisc(ZoneAt(enemy, kChest));
    session_->Frame();
    // One flag serves both checks, because the level must fail exactly when the enemy survives:
    // the boss at 10 is left with 7 and the level is lost, while at 3 it dies and play goes on.
    EXPECT_EQ(Level().GetEStatusLevel() == EStatusLevel::FAIL, c.fails);
    EXPECT_EQ(enemy.IsLive(), c.fails);
  }
}

}  // namespace
}  // namespace cs::app
