// Hostages: the run-out when their stage is cleared, death by a disc or a blast, and the
// animation driver behind them. Each case uses the shipped hostage template.
#include "game/opponents/hostage_controller.h"

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/physics/rigidbody.h"
#include "game/opponents/hostage_animation.h"
#include "tests/game/opponents/stage_rig.h"

namespace curveshot::test {
namespace {

constexpr const char* kHostage = "templates/opponents/hostage.json";

// The heading of a transform as a unit vector on the ground (yaw 0 faces +z, yaw 90 faces +x).
cs::Vec3 Facing(float yawDegrees) {
  const float r = glm::radians(yawDegrees);
  return {std::sin(r), 0, std::cos(r)};
}

class HostageTest : public StageRig {
 protected:
  HostageController* Hostage(const cs::Vec3& at) {
    return Spawn(kHostage, hostages, at)->GetComponent<HostageController>();
  }
  static cs::Animator& AnimatorOf(HostageController& h) {
    return *h.object().GetComponentInChildren<cs::Animator>();
  }
  static void ExpectFacing(HostageController& h, float yaw, const char* when) {
    EXPECT_NEAR(glm::distance(h.transform().forward(), Facing(yaw)), 0, 1e-3f)
        << when << ": facing yaw " << yaw;
  }
};

TEST_F(HostageTest, RunsOutToItsOwnSideThenTurnsBackToThePlayer) {
  struct Case {
    float x, timeMove;
    float targetX, yaw;
  };
  const Case cases[] = {
      {0.5f, 1, 3, 90},  // right of the centre line
      {0, 1, -3, -90},   // exactly on it: left
      {-2, 1, -3, -90},  // left
      {1, 2, 3, 90},     // a slower run-out keeps every proportion
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "x " << c.x << ", timeMove " << c.timeMove);
    HostageController* h = Hostage({c.x, 0, 6});
    h->timeMove = c.timeMove;
    cs::SceneObject* label = h->trsText.get();
    ASSERT_NE(label, nullptr);
    Frames(2);
    ASSERT_TRUE(label->activeSelf()) << "the label shows while the hostage waits";
    ExpectFacing(*h, 180, "waiting");

    h->MoveToTarget();
    EXPECT_FALSE(label->activeSelf());
    const int turn = static_cast<int>(c.timeMove * 30), run = turn * 2;
    Frames(1);
    EXPECT_TRUE(AnimatorOf(*h).GetBool("run"));
    Frames(turn - 1);
    ExpectFacing(*h, c.yaw, "turned after half of timeMove");
    EXPECT_NEAR(h->transform().position().x, (c.x + c.targetX) / 2, 1e-3f) << "linear run";
    Frames(run - turn - 1);
    EXPECT_LT(std::abs(h->transform().position().x - c.targetX), 0.1f) << "not there before";
    EXPECT_NE(h->transform().position().x, c.targetX) << "a frame before the end";
    Frames(1);
    EXPECT_FLOAT_EQ(h->transform().position().x, c.targetX);
    EXPECT_FLOAT_EQ(h->transform().position().z, 6) << "only x moves";
    Frames(turn);
    ExpectFacing(*h, 180, "facing the player again");
    EXPECT_TRUE(AnimatorOf(*h).GetBool("idle"));
    EXPECT_FALSE(AnimatorOf(*h).GetBool("run"));
    world.DestroyNow(&h->object());
  }
}

TEST_F(HostageTest, ABlastKillsFreezesSlidesBackAndFailsTheLevel) {
  HostageController* h = Hostage({1, 0, 6});
  Frames(1);
  cs::SceneObject* boom = world.CreateObject("Boom");
  boom->transform().SetPosition({0, 0, 5});
  cs::LogCapture log;

  h->BoomExplosion(boom, level);
  EXPECT_TRUE(log.Contains(cs::LogLevel::kError, "BoomExplosion Hostage"));
  EXPECT_EQ(level->GetEStatusLevel(), EStatusLevel::FAIL);
  EXPECT_TRUE(h->object().GetComponent<HostageAnimation>()->isDie);
  EXPECT_EQ(h->rb->constraints(), cs::Freeze::kAll);
  EXPECT_TRUE(h->rb->useGravity());

  // One metre straight back (the hostage faces the player, so back is +z), after 0.2 s of real
  // time even in slow motion, over 0.5 s of game time.
  world.time().SetTimeScale(0.5f);
  Frames(12);
  EXPECT_FLOAT_EQ(h->transform().position().z, 6) << "waits 0.2 s first";
  world.time().SetTimeScale(1);
  Frames(31);
  EXPECT_NEAR(glm::distance(h->transform().position(), cs::Vec3(1, 0, 7)), 0, 1e-3f);
}

TEST_F(HostageTest, ADiscKillsWithoutFreezingAndTheDeathAnimationStartsOnce) {
  HostageController* h = Hostage({0, 0, 6});
  Frames(1);
  cs::Ref<BulletController> disc = Disc({0, 1, 4}, true);
  Fly(disc, {0, 1, 6});
  EXPECT_FALSE(disc) << "the disc dies on the hostage";
  EXPECT_EQ(level->GetEStatusLevel(), EStatusLevel::DOING) << "this disc belongs to no level";
  Frames(10);
  cs::Animator& a = AnimatorOf(*h);
  EXPECT_EQ(a.currentStateName(), "die");
  EXPECT_EQ(h->rb->constraints(), cs::Freeze::kNone);

  h->PlayAnimDie.Invoke();
  EXPECT_FALSE(a.GetBool("die")) << "a second death is not triggered again";
}

TEST_F(HostageTest, WithoutAnAnimatorTheDriverDoesNothingButABlastStillFails) {
  cs::SceneObject* bare = world.CreateObject("Bare Hostage", hostages);
  auto* h = bare->AddComponent<HostageController>();
  auto* driver = bare->AddComponent<HostageAnimation>();
  h->BoomExplosion(nullptr, level);
  EXPECT_FALSE(driver->isDie);
  EXPECT_EQ(level->GetEStatusLevel(), EStatusLevel::FAIL);
}

}  // namespace
}  // namespace curveshot::test
