// Rigid bodies: frozen axes, explosion forces, force modes, slow motion, and the transform as the
// source (kinematic, teleports) or the result (simulated) of the body's pose.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics_rig.h"

namespace cs {
namespace {

using test::PhysicsRig;

// Puts bodies into a fresh PhysicsRig, acts on them and checks the velocity or transform after a
// known number of frames. Impulses and velocity changes show in the velocity at once, while plain
// forces wait for the next step, so tests using forces run a frame before reading results.
// Simulated bodies write their pose to the transform; kinematic bodies take theirs from it. A
// helper measures how far a body falls or drifts at a given time scale, so that runs can be
// compared with each other.
TEST(Rigidbody, FrozenAxesHoldUnderForces) {
  struct Case {
    const char* name;
    Freeze freeze;
    bool gravity;
    Vec3 push;   // velocity change
    Vec3 twist;  // angular velocity change [rad/s]
    Vec3 moves;  // 1 on the axes expected to move
    Vec3 turns;  // 1 on the axes expected to turn
  };
  const std::vector<Case> cases = {
      {"position X frozen, pushed along X and Y",
       Freeze::kPositionX,
       false,
       {3, 3, 0},
       {},
       {0, 1, 0},
       {}},
      {"position Y frozen under gravity", Freeze::kPositionY, true, {0, 0, 2}, {}, {0, 0, 1}, {}},
      {"all position frozen", Freeze::kPosition, true, {2, 2, 2}, {}, {}, {}},
      {"rotation frozen, twisted", Freeze::kRotation, false, {}, {2, 2, 2}, {}, {}},
      {"rotation Y frozen, twisted about X and Y",
       Freeze::kRotationY,
       false,
       {},
       {2, 2, 0},
       {},
       {1, 0, 0}},
      {"everything frozen", Freeze::kAll, true, {2, 2, 2}, {2, 2, 2}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsRig rig;
    SceneObject* o = rig.Object("Crate", {1, 2, 3});
    rig.Box(o, {1, 1, 1});
    Rigidbody* rb = rig.Body(o, c.gravity);
    rb->SetConstraints(c.freeze);
    EXPECT_EQ(rb->constraints(), c.freeze);
    rig.Frames(1);
    rb->AddForce(c.push, ForceMode::kVelocityChange);
    rb->AddTorque(c.twist, ForceMode::kVelocityChange);
    // A force lasts for a single step, so it is made large enough to show up if a frozen axis lets
    // it through.
    rb->AddForce(c.push * 50.0f);  // and a force on top, through the other path
    rig.Frames(30);
    const Vec3 moved = o->transform().position() - Vec3(1, 2, 3);
    // Turning is judged by angular velocity, which can be checked axis by axis, unlike the
    // accumulated rotation.
    const Vec3 turned = rb->angularVelocity();
    for (int axis = 0; axis < 3; ++axis) {
      SCOPED_TRACE(axis);
      if (c.moves[axis] != 0)
        EXPECT_GT(std::abs(moved[axis]), 0.1f);
      else
        EXPECT_NEAR(moved[axis], 0, 1e-5f);
      if (c.turns[axis] != 0)
        EXPECT_GT(std::abs(turned[axis]), 0.1f);
      else
        EXPECT_NEAR(turned[axis], 0, 1e-5f);
    }
    // The equality holds only when every rotation bit is set, so kRotation and kAll enter here and
    // kRotationY does not.
    if (HasAny(c.freeze, Freeze::kRotation) && c.freeze == (c.freeze | Freeze::kRotation)) {
      // A quaternion and its negative are the same rotation, so w may be 1 or -1 when nothing has
      // turned.
      const Quat q = o->transform().rotation();
      EXPECT_NEAR(std::abs(q.w), 1, 1e-5f) << "a body frozen in rotation keeps its rotation";
    }
  }
}

TEST(Rigidbody, ExplosionPushesAwayFromTheCentreAndFallsOffWithDistance) {
  PhysicsRig rig;
  struct Target {
    Vec3 position;
    Rigidbody* body = nullptr;
  };
  // The targets are listed from near to far, because the loop below expects each one to be slower
  // than the one before. They lie in different directions, so that none is in another's way.
  std::vector<Target> targets = {
      {{1, 0, 0}}, {{0, 0, -2}}, {{-3, 0, 0}}, {{0, 4, 0}}, {{6, 0, 0}} /* beyond the radius */};
  for (Target& t : targets) {
    SceneObject* o = rig.Object("Target", t.position);
    rig.Sphere(o, 0.25f);
    t.body = rig.Body(o);
  }
  rig.Frames(1);
  for (Target& t : targets)
    t.body->AddExplosionForce(10, {0, 0, 0}, 5, 0, ForceMode::kImpulse);
  // Starts huge so that the first target passes the comparison.
  float previous = 1e9f;
  for (size_t i = 0; i < targets.size(); ++i) {
    SCOPED_TRACE(i);
    // No frame has run since the explosion, so this also shows that an impulse acts immediately.
    const Vec3 v = targets[i].body->velocity();
    const float distance = glm::length(targets[i].position);
    if (distance > 5) {
      EXPECT_EQ(v, Vec3(0)) << "nothing beyond the radius";
      continue;
    }
    // A dot product above 0.999 allows about 2.5 degrees of deviation.
    EXPECT_GT(glm::dot(glm::normalize(v), targets[i].position / distance), 0.999f) << "away";
    // Impulse 10 falling off linearly to 0 at the radius, on a body of mass 1.
    EXPECT_NEAR(glm::length(v), 10 * (1 - distance / 5), 1e-3f);
    // The expected speeds are 8, 6, 4 and 2 at distances 1, 2, 3 and 4.
    EXPECT_LT(glm::length(v), previous) << "weaker further out";
    previous = glm::length(v);
  }
}

TEST(Rigidbody, ExplosionUpwardsModifierLiftsWhatItPushes) {
  PhysicsRig rig;
  SceneObject* o = rig.Object("Barrel", {2, 0, 0});
  rig.Sphere(o, 0.25f);
  Rigidbody* rb = rig.Body(o);
  rig.Frames(1);
  // The last argument lowers the centre to (0, -1, 0). Seen from there the barrel is at (2, 1, 0),
  // which gives a slope of 1 / 2.
  rb->AddExplosionForce(10, {0, 0, 0}, 5, 1);  // the default mode: a force over one sub-step
  EXPECT_EQ(rb->velocity(), Vec3(0)) << "a force acts in the next step, not at once";
  rig.Frames(1);
  const Vec3 v = rb->velocity();
  EXPECT_GT(v.x, 0);
  EXPECT_GT(v.y, 0) << "level with the blast, yet lifted";
  EXPECT_NEAR(v.y / v.x, 0.5f, 1e-3f) << "direction from the centre lowered by 1 (at 2 m)";
}

TEST(Rigidbody, ForceModesChangeVelocityAsDocumented) {
  struct Case {
    ForceMode mode;
    float mass;
    float expected;  // velocity along X after one frame
  };
  const float h = PhysicsWorld::kFixedStep;
  // A mass other than 1 separates the modes that divide by it from those that do not. An impulse
  // of 6 gives 6 / 2 = 3, while a velocity change gives the full 6. The two continuous modes are
  // also multiplied by the step length h.
  const std::vector<Case> cases = {
      {ForceMode::kForce, 2, 6 * h / 2},
      {ForceMode::kAcceleration, 2, 6 * h},
      {ForceMode::kImpulse, 2, 6.0f / 2},
      {ForceMode::kVelocityChange, 2, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    PhysicsRig rig;
    SceneObject* o = rig.Object("Puck", {0, 0, 0});
    rig.Sphere(o, 0.25f);
    Rigidbody* rb = rig.Body(o);
    rb->SetMass(c.mass);
    // The first frame runs without a push, so the second contains only the effect of AddForce.
    rig.Frames(1);
    rb->AddForce({6, 0, 0}, c.mode);
    rig.Frames(1);
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);
  }
}

// Distance a body travels in `frames` frames at a time scale, with or without gravity.
float Travel(float timeScale, int frames, bool gravity) {
  PhysicsRig rig;
  SceneObject* o = rig.Object("Stone", {0, 100, 0});
  rig.Sphere(o, 0.25f);
  Rigidbody* rb = rig.Body(o, gravity);
  // Without gravity the stone needs a starting speed to travel at all: 3 units per second
  // downwards, or 3 in 60 frames at normal speed.
  if (!gravity) rb->SetVelocity({0, -3, 0});
  rig.world.time().SetTimeScale(timeScale);
  rig.Frames(frames);
  // The stone starts at y = 100 and moves down, so the result is positive.
  return 100 - o->transform().position().y;
}

TEST(Rigidbody, SlowMotionSlowsThePhysicsStep) {
  // At constant speed, distance is proportional to game time: 1.5 against 3.
  EXPECT_NEAR(Travel(0.5f, 60, false), Travel(1, 60, false) / 2, 1e-3f)
      << "half speed, half the way in the same frames";
  // 120 frames at half speed and 60 at full speed both make one second of game time.
  EXPECT_NEAR(Travel(0.5f, 120, true), Travel(1, 60, true), 1e-3f)
      << "falling: the same way in the same game time";
  // A fall grows with the square of time, and (1/2)^2 = 0.25. The tolerance is wider because
  // stepwise integration only approximates that square.
  EXPECT_NEAR(Travel(0.5f, 60, true) / Travel(1, 60, true), 0.25f, 0.01f)
      << "so a quarter of the fall in the same frames";
  // 60 frames at 0.2 add up to the game time of 12 full frames. If short remainders were dropped
  // instead of saved up, the stone would fall behind.
  EXPECT_NEAR(Travel(0.2f, 60, false), Travel(1, 12, false), 1e-3f)
      << "steps shorter than a frame carry over";
}

TEST(Rigidbody, KinematicBodyFollowsItsTransformAndPushesSimulatedBodies) {
  PhysicsRig rig;
  // The facing sides start 1 apart, at x = -1.5 and x = -0.5, so the crate is untouched for the
  // first part of the run.
  SceneObject* pusher = rig.Object("Pusher", {-2, 0.5f, 0});
  rig.Box(pusher, {1, 1, 1});
  Rigidbody* kinematic = rig.Body(pusher, false, true);
  SceneObject* crate = rig.Object("Crate", {0, 0.5f, 0});
  rig.Box(crate, {1, 1, 1});
  rig.Body(crate);
  for (int f = 0; f < 60; ++f) {
    // Moves 0.05 per frame and ends at x = 0.95, which leaves a pushed crate well beyond the 0.4
    // checked below.
    pusher->transform().SetPosition({-2 + 0.05f * f, 0.5f, 0});
    rig.Frames(1);
  }
  EXPECT_NEAR(pusher->transform().position().x, -2 + 0.05f * 59, 1e-5f) << "not pushed back";
  EXPECT_GT(crate->transform().position().x, 0.4f) << "pushed along";
  // If the body obeyed this, it would rise by more than a metre in the single frame that follows.
  kinematic->AddForce({0, 100, 0}, ForceMode::kVelocityChange);
  rig.Frames(1);
  EXPECT_NEAR(pusher->transform().position().y, 0.5f, 1e-6f) << "forces do not move it";
}

TEST(Rigidbody, MovingPlatformsCarryWhatRestsOnThem) {
  struct Case {
    const char* name;
    bool kinematicBody;  // a kinematic Rigidbody, or a collider without a body moved by code
  };
  for (const Case& c : {Case{"kinematic body", true}, Case{"collider without a body", false}}) {
    SCOPED_TRACE(c.name);
    PhysicsRig rig;
    SceneObject* platform = rig.Object("Platform", {0, -0.25f, 0});
    // The top of the platform is at y = 0, exactly where the underside of the crate starts.
    rig.Box(platform, {4, 0.5f, 4});
    if (c.kinematicBody) rig.Body(platform, false, true);
    SceneObject* crate = rig.Object("Crate", {0, 0.5f, 0});
    rig.Box(crate, {1, 1, 1});
    rig.Body(crate, true);
    rig.Frames(30);  // settle
    for (int f = 0; f < 60; ++f) {
      // The platform ends at 59 / 60, about 0.98. The check for 0.7 leaves room for the crate to
      // slip while it gets up to speed.
      platform->transform().SetPosition({f / 60.0f, -0.25f, 0});
      rig.Frames(1);
    }
    // Only friction moves the crate sideways, and friction needs the platform's velocity.
    EXPECT_GT(crate->transform().position().x, 0.7f);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f) << "still on top";
  }
}

TEST(Rigidbody, TeleportKeepsVelocityAndGravityCanBeSwitchedOn) {
  PhysicsRig rig;
  SceneObject* o = rig.Object("Player", {0, 0, 0});
  rig.Sphere(o, 0.25f);
  Rigidbody* rb = rig.Body(o);
  rb->SetVelocity({1, 0, 0});
  rig.Frames(60);
  EXPECT_NEAR(o->transform().position().x, 1, 1e-3f);
  EXPECT_NEAR(o->transform().position().y, 0, 1e-6f) << "gravity off";
  // Writing the transform of a simulated body moves the body there. It then drifts on at 1 unit
  // per second, from 10 to 10.5 in half a second.
  o->transform().SetPosition({10, 0, 0});
  rig.Frames(30);
  EXPECT_NEAR(o->transform().position().x, 10.5f, 1e-3f);
  EXPECT_NEAR(rb->velocity().x, 1, 1e-4f);
  rb->SetUseGravity(true);
  rig.Frames(30);
  EXPECT_LT(o->transform().position().y, -1);
}

TEST(Rigidbody, ValuesSetOutOfTheWorldApplyWhenItJoins) {
  PhysicsRig rig;
  SceneObject* o = rig.Object("Thing", {0, 0, 0});
  // Deactivated before the components are added, so the body is out of the world while its values
  // are set and must keep them until it joins.
  o->SetActive(false);
  rig.Sphere(o, 0.25f);
  Rigidbody* rb = rig.Body(o);
  rb->SetVelocity({2, 0, 0});
  rb->SetConstraints(Freeze::kPositionY);
  EXPECT_FALSE(rb->inWorld());
  // These frames must not count. With them the final x would be about 1.33 instead of 2 * 0.5 = 1.
  rig.Frames(10);
  o->SetActive(true);
  EXPECT_TRUE(rb->inWorld());
  rig.Frames(30);
  EXPECT_NEAR(o->transform().position().x, 1, 1e-3f);
  EXPECT_EQ(rb->velocity(), Vec3(2, 0, 0));
}

}  // namespace
}  // namespace cs
