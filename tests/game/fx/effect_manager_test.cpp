// The effect pool: copies by kind, handed out placed and active, hidden after their time of game
// time, grown with a warning when dry.
#include "game/fx/effect_manager.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "tests/game/fx/pool_rig.h"

namespace curveshot::test {
namespace {

// The callback fills _effects as part of Make, and the copies are there when Make returns: the
// tests count them without running a frame.
EffectManager& Effects(PoolRig& rig, std::initializer_list<EffectObject> entries) {
  return rig.Make<EffectManager>("Effects", [&](EffectManager& m) { m._effects = entries; });
}

EffectObject Entry(PoolRig& rig, TypeEffect type, const char* path, int32_t countInit) {
  EffectObject e;
  e.Type = type;
  e.Obj = rig.Template(path);
  e.CountInit = countInit;
  return e;
}

TEST(EffectManager, ServesEachKindFromItsOwnTemplate) {
  PoolRig rig;
  EffectManager& fx =
      Effects(rig, {Entry(rig, TypeEffect::Eff_Blood, "templates/fx/fx_blood.json", 1),
                    Entry(rig, TypeEffect::Eff_Hit, "templates/fx/fx_hit.json", 2),
                    Entry(rig, TypeEffect::Eff_Explosion, "templates/fx/fx_explosion.json", 0),
                    Entry(rig, TypeEffect::Eff_Win, "templates/fx/fx_win.json", 0)});
  struct Case {
    TypeEffect type;
    const char* name;
    size_t copies;
  };
  // The pool holds one copy more than CountInit: 1 gives 2, 2 gives 3 and 0 gives 1.
  const Case cases[] = {{TypeEffect::Eff_Blood, "Fx Blood", 2},
                        {TypeEffect::Eff_Hit, "Fx Hit", 3},
                        {TypeEffect::Eff_Explosion, "Fx Explosion", 1},
                        {TypeEffect::Eff_Win, "Fx Win", 1}};
  for (const Case& c : cases) {
    ASSERT_EQ(fx.CopiesOf(c.type).size(), c.copies) << c.name;
    for (const auto& copy : fx.CopiesOf(c.type))
      EXPECT_FALSE(copy->activeSelf()) << c.name;
    // The copy comes back already active and placed, and stays a child of the manager, so no frame
    // is needed before checking it.
    cs::SceneObject* shown = fx.PlayEffect(c.type, {1, 2, 3});
    ASSERT_NE(shown, nullptr) << c.name;
    EXPECT_EQ(shown->name(), c.name);
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_EQ(shown->transform().position(), cs::Vec3(1, 2, 3));
    EXPECT_EQ(shown->parent(), &fx.object());
  }
  EXPECT_EQ(EffectManager::I(), &fx);
}

TEST(EffectManager, CountInitZeroMakesOneCopyAndASecondRequestWarnsAndGrows) {
  PoolRig rig;
  EffectManager& fx =
      Effects(rig, {Entry(rig, TypeEffect::Eff_Hit, "templates/fx/fx_hit.json", 0)});
  ASSERT_EQ(fx.CopiesOf(TypeEffect::Eff_Hit).size(), 1u);
  cs::LogCapture log;
  cs::SceneObject* first = fx.PlayEffect(TypeEffect::Eff_Hit, {0, 0, 0});
  EXPECT_FALSE(log.Contains(cs::LogLevel::kWarn, "PLEASE ADD MORE POOL"));
  // The first copy is still active, so nothing is free: the pool warns, makes a second copy and
  // hands that one out in the same call.
  cs::SceneObject* second = fx.PlayEffect(TypeEffect::Eff_Hit, {4, 0, 0});
  EXPECT_TRUE(log.Contains(cs::LogLevel::kWarn, "PLEASE ADD MORE POOL: Eff_Hit"));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_TRUE(second->activeSelf());
  EXPECT_EQ(second->transform().position(), cs::Vec3(4, 0, 0));
  EXPECT_EQ(fx.CopiesOf(TypeEffect::Eff_Hit).size(), 2u);
  // Hiding returns the copies to the pool without destroying them, so the grown size of 2 remains.
  fx.HideEffectAll();
  EXPECT_EQ(fx.CopiesOf(TypeEffect::Eff_Hit).size(), 2u) << "never shrinks";
}

// The hide timer belongs to the hand-out, and an early hide doesn't cancel it. The first starts at
// frame 0 and is due at frame 60. The copy is hidden after frame 1 and handed out again after
// frame 30; it is still active after frame 59, and hidden by frame 61, although its second use
// alone would last until about frame 90.
TEST(EffectManager, AnEarlyHideAndAQuickReuseIsCutShortByTheFirstTimer) {
  PoolRig rig;
  EffectManager& fx =
      Effects(rig, {Entry(rig, TypeEffect::Eff_Hit, "templates/fx/fx_hit.json", 0)});
  cs::SceneObject* copy = fx.PlayEffect(TypeEffect::Eff_Hit, {}, 1.0f);
  rig.Frames(1);
  fx.HideEffectOne(TypeEffect::Eff_Hit);
  EXPECT_FALSE(copy->activeSelf());
  rig.Frames(29);  // half a second in
  // The pool has a single copy, so getting the same pointer back proves that the early hide made
  // it free again.
  ASSERT_EQ(fx.PlayEffect(TypeEffect::Eff_Hit, {}, 1.0f), copy);
  rig.Frames(29);
  EXPECT_TRUE(copy->activeSelf());
  rig.Frames(2);  // the first hand-out's second is up
  EXPECT_FALSE(copy->activeSelf()) << "half a second into its second use";
}

TEST(EffectManager, TheHideRunsOnGameTimeAndTimeZeroNeverHides) {
  PoolRig rig;
  EffectManager& fx =
      Effects(rig, {Entry(rig, TypeEffect::Eff_Blood, "templates/fx/fx_blood.json", 1)});
  // At half speed 90 frames are 0.75 s of game time, and the next 32 bring it to about 1.02 s,
  // just past the 1 s asked for.
  rig.world.time().SetTimeScale(0.5f);
  cs::SceneObject* timed = fx.PlayEffect(TypeEffect::Eff_Blood, {}, 1.0f);
  // CountInit 1 gives two copies, so this one is handed out beside the timed one; a time of 0 sets
  // no hide, and it stays until it is hidden explicitly.
  cs::SceneObject* kept = fx.PlayEffect(TypeEffect::Eff_Blood, {}, 0.0f);
  rig.Frames(90);
  EXPECT_TRUE(timed->activeSelf()) << "1.5 s of real time is 0.75 s of game time";
  rig.Frames(32);
  EXPECT_FALSE(timed->activeSelf());
  rig.Frames(300);
  EXPECT_TRUE(kept->activeSelf());
  fx.HideEffectOne(TypeEffect::Eff_Blood);
  EXPECT_FALSE(kept->activeSelf());
}

TEST(EffectManager, KindsItCannotServeGiveNothingWithAnError) {
  PoolRig rig;
  // A count of -1 leaves the kind listed but with no copies, which separates the two failures
  // below. Both return null, so callers must check the result, and the log message tells them
  // apart.
  EffectManager& fx =
      Effects(rig, {Entry(rig, TypeEffect::Eff_Win, "templates/fx/fx_win.json", -1)});
  cs::LogCapture log;
  EXPECT_EQ(fx.PlayEffect(TypeEffect::Eff_Blood, {}), nullptr) << "not listed";
  EXPECT_TRUE(log.Contains(cs::LogLevel::kError, "'Eff_Blood' is not in _effects"));
  EXPECT_EQ(fx.PlayEffect(TypeEffect::Eff_Win, {}), nullptr) << "listed with no copy";
  EXPECT_TRUE(log.Contains(cs::LogLevel::kError, "'Eff_Win' has no copy"));
}

}  // namespace
}  // namespace curveshot::test
