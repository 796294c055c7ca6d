// Particle systems simulate headless: emission by bursts and rate, lifetimes, forces, time
// scale, limits and the stop action, independent of any drawing.
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"

namespace cs {
namespace {

// Each test builds a fresh world, sets the fields of one or more particle systems while their
// object is inactive, then steps whole frames of 1/60 s and reads the outcome from counters, flags
// or the particle list. Activation has to come after the fields, since it is what starts the
// effect. The colour and size test runs no frame and ages a particle by hand instead. Run lengths
// sit clearly before or after a lifetime or cycle end, so one frame of rounding does not change
// the result.
constexpr float kStep = 1.0f / 60;

struct Rig {
  World world{7};
  // Calls `setup` once, before it returns, so the tests' lambdas may capture locals by reference.
  // The pointer handed back is good only while the rig's world and the object live.
  ParticleSystem* Add(const std::function<void(ParticleSystem&)>& setup) {
    SceneObject* o = world.CreateObject("Effect");
    o->SetActive(false);  // fields first, then the creation and enable hooks
    auto* ps = o->AddComponent<ParticleSystem>();
    setup(*ps);
    o->SetActive(true);
    return ps;
  }
  void Run(float seconds) {
    // Adding 0.5 before the cast rounds to the nearest frame, as a quotient of 26.9999 would
    // otherwise lose one. 0.45 s gives 27 frames, and 0.26 s (15.6) gives 16.
    for (int i = 0, n = static_cast<int>(seconds / kStep + 0.5f); i < n; ++i)
      world.RunFrame(kStep);
  }
};

TEST(ParticleSystem, BurstEmitsItsCountOnTheFirstFrameAndEachDiesAtItsLifetime) {
  Rig rig;
  ParticleSystem* ps = rig.Add([](ParticleSystem& p) {
    p.duration = 0.3f;
    p.rateOverTime = 0;
    p.bursts = {{0, 25}};
    p.startLifetime = {0.5f, 0.5f};
  });
  EXPECT_EQ(ps->particleCount(), 0u) << "nothing before the first simulated frame";
  rig.Run(kStep);
  EXPECT_EQ(ps->particleCount(), 25u);
  rig.Run(0.45f);
  EXPECT_EQ(ps->particleCount(), 25u) << "still alive just before their lifetime";
  // That makes 1 + 27 + 6 = 34 frames, about 0.57 s, which is past the 0.5 s lifetime. The 0.3 s
  // cycle ended earlier, so with the last particle gone nothing keeps the system playing.
  rig.Run(0.1f);
  EXPECT_EQ(ps->particleCount(), 0u);
  EXPECT_FALSE(ps->isPlaying());
}

TEST(ParticleSystem, EmissionOverACycle) {
  struct Case {
    const char* name;
    float rate;
    // In each entry x is the time within the cycle and y the number of particles.
    std::vector<Vec2> bursts;
    bool looping;
    float run;
    size_t expected;  // alive at the end; lifetimes outlast the run
  };
  // Runs go slightly past the whole second, so the count does not hang on float rounding at the
  // cycle's edge. In the last case two full loops give 2 * 12 = 24, and the burst at the start of
  // the third adds 5, making 29.
  const std::vector<Case> cases = {
      {"rate over one cycle", 10, {}, false, 1.05f, 10},
      {"rate stops with the cycle", 10, {}, false, 3.0f, 10},
      {"looping keeps emitting", 10, {}, true, 3.05f, 30},
      {"timed bursts go out when their time comes", 0, {{0, 5}, {0.5f, 7}}, false, 0.4f, 5},
      {"every burst of the cycle", 0, {{0, 5}, {0.5f, 7}}, false, 1.5f, 12},
      {"bursts repeat each loop", 0, {{0, 5}, {0.5f, 7}}, true, 2.1f, 29},
  };
  for (const Case& c : cases) {
    Rig rig;
    ParticleSystem* ps = rig.Add([&](ParticleSystem& p) {
      p.duration = 1;
      p.rateOverTime = c.rate;
      p.bursts = c.bursts;
      p.looping = c.looping;
      p.startLifetime = {100, 100};
      p.maxParticles = 1000;
    });
    rig.Run(c.run);
    EXPECT_EQ(ps->particleCount(), c.expected) << c.name;
  }
}

TEST(ParticleSystem, SimulatesInGameTimeUnlessToldOtherwise) {
  for (bool unscaled : {false, true}) {
    Rig rig;
    ParticleSystem* ps = rig.Add([&](ParticleSystem& p) {
      p.rateOverTime = 0;
      p.bursts = {{0, 3}};
      // Lies between the 0.5 s of game time and the 1 s of real time that the run covers, so the
      // two clocks must give different counts.
      p.startLifetime = {0.75f, 0.75f};
      p.unscaledTime = unscaled;
    });
    rig.world.time().SetTimeScale(0.5f);
    rig.Run(1.0f);
    EXPECT_EQ(ps->particleCount(), unscaled ? 0u : 3u)
        << (unscaled ? "real time: a second outlives them" : "half speed: half a second passed");
  }
}

TEST(ParticleSystem, GravityAndSpeedMoveParticlesInWorldSpace) {
  Rig rig;
  ParticleSystem* ps = rig.Add([](ParticleSystem& p) {
    p.rateOverTime = 0;
    p.bursts = {{0, 1}};
    p.startLifetime = {10, 10};
    p.startSpeed = {2, 2};
    p.coneAngle = 0;  // straight along the emitter's up axis
    p.gravityModifier = 1;
  });
  // Set before the first frame, because the burst goes out during that frame and takes its start
  // point from the emitter then.
  ps->object().transform().SetPosition({1, 2, 3});
  rig.Run(kStep);
  ASSERT_EQ(ps->particleCount(), 1u);
  const Vec3 start = ps->particles()[0].position;
  // At speed 2 a single step would already cover 0.033, so this also holds that a particle is not
  // moved in the frame that emits it.
  EXPECT_NEAR(glm::distance(start, Vec3(1, 2, 3)), 0, 1e-4f);
  // Moving the emitter leaves a particle already out where it is.
  ps->object().transform().SetPosition({50, 0, 0});
  rig.Run(1.0f);
  const ParticleSystem::Particle& p = ps->particles()[0];
  EXPECT_NEAR(p.velocity.y, 2 - 9.81f * 1.0f, 0.05f);
  EXPECT_NEAR(p.position.x, 1, 1e-3f);
  // The closed form gives 2 + 2 - 4.905 = -0.905. Stepping at 1/60 s can differ from it by about
  // 9.81 / 120 = 0.08, hence the wide tolerance.
  EXPECT_NEAR(p.position.y, 2 + 2 * 1.0f - 0.5f * 9.81f, 0.15f);
}

TEST(ParticleSystem, ColourAndSizeFollowTheParticlesAge) {
  Rig rig;
  ParticleSystem* ps = rig.Add([](ParticleSystem& p) {
    p.startColor = {1, 0, 0, 1};
    p.endColor = {0, 0, 1, 0};
    p.endSize = 3;
  });
  ParticleSystem::Particle p;
  p.lifetime = 2;
  p.size = 0.5f;
  p.age = 1;
  const Color half = ps->ColorOf(p);
  EXPECT_FLOAT_EQ(half.r, 0.5f);
  EXPECT_FLOAT_EQ(half.b, 0.5f);
  EXPECT_FLOAT_EQ(half.a, 0.5f);
  // `endSize` multiplies the particle's own size, and the factor starts from 1: half-way it is 2,
  // so 0.5 * 2 = 1. At full age it is 3, giving 1.5.
  EXPECT_FLOAT_EQ(ps->SizeOf(p), 1.0f);
  p.age = 2;
  EXPECT_FLOAT_EQ(ps->ColorOf(p).a, 0);
  EXPECT_FLOAT_EQ(ps->SizeOf(p), 1.5f);
}

TEST(ParticleSystem, NeverHoldsMoreThanItsLimit) {
  Rig rig;
  ParticleSystem* ps = rig.Add([](ParticleSystem& p) {
    p.bursts = {{0, 500}};
    p.rateOverTime = 1000;
    p.maxParticles = 40;
    p.startLifetime = {5, 5};
  });
  // Far more than 40 are asked for, and none dies within the run, so the count must sit exactly at
  // the limit.
  rig.Run(0.5f);
  EXPECT_EQ(ps->particleCount(), 40u);
}

TEST(ParticleSystem, StopPlayAndClear) {
  Rig rig;
  ParticleSystem* ps = rig.Add([](ParticleSystem& p) {
    p.looping = true;
    p.rateOverTime = 20;
    p.startLifetime = {0.3f, 0.3f};
  });
  rig.Run(0.5f);
  EXPECT_GT(ps->particleCount(), 0u);
  ps->Stop();
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying()) << "stopped, but the particles out live on";
  rig.Run(0.4f);
  EXPECT_EQ(ps->particleCount(), 0u);
  ps->Play();
  // 16 frames at 20 per second come to 5.3, so five whole particles are out, and none has reached
  // 0.3 s yet.
  rig.Run(0.26f);
  EXPECT_EQ(ps->particleCount(), 5u);
  ps->Stop(/*clear=*/true);
  EXPECT_EQ(ps->particleCount(), 0u);
}

TEST(ParticleSystem, StopActionRunsOnceTheLastParticleDied) {
  struct Case {
    ParticleStopAction action;
    bool activeAfter;
    bool destroyedAfter;
  };
  for (const Case& c : {Case{ParticleStopAction::kNone, true, false},
                        Case{ParticleStopAction::kDisable, false, false},
                        Case{ParticleStopAction::kDestroy, false, true}}) {
    Rig rig;
    ParticleSystem* ps = rig.Add([&](ParticleSystem& p) {
      p.duration = 0.2f;
      p.rateOverTime = 0;
      p.bursts = {{0, 4}};
      p.startLifetime = {0.5f, 0.5f};
      p.stopAction = c.action;
    });
    // The reference turns false once the object is destroyed. `ps` would dangle in the kDestroy
    // case, so the checks after the run go through this one only.
    Ref<SceneObject> object = &ps->object();
    rig.Run(0.4f);
    ASSERT_TRUE(object) << "the cycle ended, but particles still live";
    EXPECT_TRUE(object->activeSelf());
    rig.Run(0.2f);
    EXPECT_EQ(!object, c.destroyedAfter);
    if (object) {
      EXPECT_EQ(object->activeSelf(), c.activeAfter);
    }
  }
}

TEST(ParticleSystem, TheSameSeedGivesTheSameParticles) {
  std::vector<Vec3> runs[2];
  for (auto& positions : runs) {
    Rig rig;
    ParticleSystem* ps = rig.Add([](ParticleSystem& p) {
      p.seed = 99;
      p.bursts = {{0, 10}};
      p.startSpeed = {1, 5};
      p.shape = ParticleShape::kSphere;
      p.shapeRadius = 1;
      p.startLifetime = {5, 5};
    });
    rig.Run(0.5f);
    for (const auto& p : ps->particles())
      positions.push_back(p.position);
  }
  // Stops the test on differing sizes, since the loop below indexes both lists by the length of
  // the first.
  ASSERT_EQ(runs[0].size(), runs[1].size());
  for (size_t i = 0; i < runs[0].size(); ++i)
    EXPECT_EQ(runs[0][i], runs[1][i]);
}

TEST(ParticleSystem, PartsSeededByTheirParentLeaveTheWorldsRandomSourceAlone) {
  // An effect of a root system and three parts seeded from it draws once on the world's source,
  // as the root alone does; the parts still differ from each other.
  uint32_t nextDraw[2];
  std::vector<Vec3> firstOfEachPart;
  for (int parts : {0, 3}) {
    World world{7};
    SceneObject* root = world.CreateObject("Effect");
    // With the root inactive, the parts added under it can still have their fields set before the
    // hooks run for the whole tree.
    root->SetActive(false);
    root->AddComponent<ParticleSystem>();
    std::vector<ParticleSystem*> children;
    for (int i = 0; i < parts; ++i) {
      auto* ps = world.CreateObject("Part", root)->AddComponent<ParticleSystem>();
      ps->seedFromParent = true;
      ps->bursts = {{0, 1}};
      ps->rateOverTime = 0;
      ps->shape = ParticleShape::kSphere;
      ps->shapeRadius = 1;
      children.push_back(ps);
    }
    root->SetActive(true);
    world.RunFrame(kStep);
    // The next value shows how far the source has advanced: both worlds start alike, so equal
    // values mean equally many draws were made before.
    nextDraw[parts ? 1 : 0] = world.random().NextU32();
    for (ParticleSystem* ps : children)
      firstOfEachPart.push_back(ps->particles()[0].position);
  }
  EXPECT_EQ(nextDraw[0], nextDraw[1]);
  ASSERT_EQ(firstOfEachPart.size(), 3u);
  EXPECT_NE(firstOfEachPart[0], firstOfEachPart[1]);
  EXPECT_NE(firstOfEachPart[1], firstOfEachPart[2]);
}

TEST(ParticleSystem, ReactivatingAnEffectPlaysItAgainFromTheStart) {
  Rig rig;
  ParticleSystem* ps = rig.Add([](ParticleSystem& p) {
    p.rateOverTime = 0;
    p.bursts = {{0, 6}};
    p.startLifetime = {0.2f, 0.2f};
  });
  rig.Run(0.5f);
  EXPECT_EQ(ps->particleCount(), 0u);
  // The burst was spent and its particles died, so the six seen below can only come from a
  // restart.
  ps->object().SetActive(false);
  ps->object().SetActive(true);
  rig.Run(kStep);
  EXPECT_EQ(ps->particleCount(), 6u);
}

}  // namespace
}  // namespace cs
