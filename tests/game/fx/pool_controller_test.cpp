// The object pool: copies made in advance, handed out placed and active, grown by one with a
// warning when dry, never shrunk.
#include "game/fx/pool_controller.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "game/fx/enum_controller.h"
#include "tests/game/fx/pool_rig.h"

namespace curveshot::test {
namespace {

constexpr const char* kMiniball = "templates/fx/miniball.json";

// Counts only warnings whose whole message equals the text, so other log lines, or the same words
// at another level, do not affect the result.
int Warnings(const cs::LogCapture& log, std::string_view text) {
  int n = 0;
  for (const cs::LogLine& line : log.lines())
    if (line.level == cs::LogLevel::kWarn && line.message == text) ++n;
  return n;
}

// The entry is added in the set-up callback, before the pool wakes, because waking is when the
// advance copies are made. The callers run no frame and find the copies there as soon as this
// returns.
PoolController& MiniballPool(PoolRig& rig, int32_t initCreate) {
  return rig.Make<PoolController>("Pool", [&](PoolController& pool) {
    PoolObject entry;
    entry.typePool = TypePool::miniball;
    entry.initCreate = initCreate;
    entry.objectPool = rig.Template(kMiniball);
    pool._poolObjects.push_back(entry);
  });
}

TEST(PoolController, CopiesMadeInAdvanceAreInactiveChildrenOfThePool) {
  PoolRig rig;
  PoolController& pool = MiniballPool(rig, 5);
  const PoolObject& entry = *pool.EntryOf(TypePool::miniball);
  ASSERT_EQ(entry.lstObjectWasPool.size(), 5u);
  for (const auto& copy : entry.lstObjectWasPool) {
    EXPECT_EQ(copy->parent(), &pool.object());
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(copy->transform().position(), cs::Vec3(0));
  }
  EXPECT_EQ(PoolController::I(), &pool);
}

TEST(PoolController, ASixthRequestGrowsByOneWithAWarningAndAFreedCopyIsReused) {
  PoolRig rig;
  PoolController& pool = MiniballPool(rig, 5);
  // The capture starts once the pool is built, so only warnings caused by the requests below are
  // counted.
  cs::LogCapture log;
  std::vector<cs::SceneObject*> out;
  // Requests 0 to 4 use up the five advance copies. Request 5 finds none free, so the pool makes a
  // sixth and logs the single warning. A different x for each request shows that every copy is
  // placed anew.
  for (int i = 0; i < 6; ++i) {
    const cs::Vec3 at(float(i), 1, 2);
    cs::SceneObject* copy = pool.GetObjectByType(TypePool::miniball, at, cs::Quat(1, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_EQ(copy->transform().position(), at);
    out.push_back(copy);
  }
  EXPECT_EQ(Warnings(log, "INIT POOL INSTACE = miniball"), 1);
  EXPECT_EQ(pool.EntryOf(TypePool::miniball)->lstObjectWasPool.size(), 6u);

  // Deactivating a copy is all it takes to return it; the pool has no separate release call in
  // this exchange.
  out[2]->SetActive(false);  // given back
  const cs::Quat turned = glm::angleAxis(glm::radians(90.0f), cs::Vec3(0, 1, 0));
  // The new position and the quarter turn differ from what the copy had before, so a reused copy
  // that kept its old rotation would be caught.
  cs::SceneObject* seventh = pool.GetObjectByType(TypePool::miniball, {9, 0, 0}, turned);
  EXPECT_EQ(seventh, out[2]);
  EXPECT_NEAR(glm::distance(seventh->transform().eulerAngles(), cs::Vec3(0, 90, 0)), 0, 1e-3f);
  EXPECT_EQ(Warnings(log, "INIT POOL INSTACE = miniball"), 1) << "no new copy";

  pool.HideAllPool();
  EXPECT_EQ(pool.EntryOf(TypePool::miniball)->lstObjectWasPool.size(), 6u) << "never shrinks";
  for (const auto& copy : pool.EntryOf(TypePool::miniball)->lstObjectWasPool)
    EXPECT_FALSE(copy->activeSelf());
}

TEST(PoolController, ACopyActiveUnderAnInactiveParentIsStillInUse) {
  PoolRig rig;
  PoolController& pool = MiniballPool(rig, 1);
  cs::SceneObject* copy = pool.GetObjectByType(TypePool::miniball, {}, cs::Quat(1, 0, 0, 0));
  cs::SceneObject* holder = rig.world.CreateObject("Holder");
  copy->SetParent(holder);
  // The copy's own active flag stays true although its parent now hides it. If the pool judged by
  // visibility in the hierarchy, it would hand out an object that its holder still owns.
  holder->SetActive(false);
  cs::SceneObject* next = pool.GetObjectByType(TypePool::miniball, {}, cs::Quat(1, 0, 0, 0));
  EXPECT_NE(next, copy);
}

TEST(PoolController, HidingSkipsCopiesDestroyedElsewhere) {
  PoolRig rig;
  PoolController& pool = MiniballPool(rig, 2);
  cs::SceneObject* a = pool.GetObjectByType(TypePool::miniball, {}, cs::Quat(1, 0, 0, 0));
  cs::SceneObject* b = pool.GetObjectByType(TypePool::miniball, {}, cs::Quat(1, 0, 0, 0));
  // The pool's list still has a slot for this copy. Both hide calls and the next request have to
  // step over the dead slot without dereferencing it.
  rig.world.DestroyNow(a);
  pool.HideAllPool();
  pool.HidePool(TypePool::miniball);
  EXPECT_FALSE(b->activeSelf());
  cs::SceneObject* again = pool.GetObjectByType(TypePool::miniball, {}, cs::Quat(1, 0, 0, 0));
  EXPECT_EQ(again, b) << "the destroyed copy is passed over";
}

TEST(PoolController, TheFirstEntryOfAKindServesItAndALaterOneOnlyGetsItsCopies) {
  PoolRig rig;
  PoolController& pool = rig.Make<PoolController>("Pool", [&](PoolController& p) {
    // Neither entry sets typePool, so both keep the default kind, which the EntryOf check below
    // shows to be miniball.
    for (int32_t n : {2, 3}) {
      PoolObject entry;
      entry.initCreate = n;
      entry.objectPool = rig.Template(kMiniball);
      p._poolObjects.push_back(entry);
    }
  });
  EXPECT_EQ(pool.EntryOf(TypePool::miniball), &pool._poolObjects[0]);
  EXPECT_EQ(pool._poolObjects[1].lstObjectWasPool.size(), 3u);
  // Both entries put their copies under the same pool object: 2 + 3 = 5. The second entry's three
  // exist even though EntryOf does not lead to them.
  EXPECT_EQ(pool.object().childCount(), 5u);
}

TEST(PoolController, NegativeOrZeroInitCreateMakesNoCopiesAndTheFirstRequestMakesOne) {
  // A count of zero or below is accepted as "nothing in advance". The entry still serves its kind,
  // and the first request takes the same grow-with-a-warning path as a pool that has run dry.
  for (const int32_t initCreate : {0, -3}) {
    PoolRig rig;
    PoolController& pool = MiniballPool(rig, initCreate);
    EXPECT_EQ(pool.object().childCount(), 0u) << initCreate;
    cs::LogCapture log;
    EXPECT_NE(pool.GetObjectByType(TypePool::miniball, {}, cs::Quat(1, 0, 0, 0)), nullptr);
    EXPECT_EQ(Warnings(log, "INIT POOL INSTACE = miniball"), 1) << initCreate;
  }
}

TEST(PoolController, AKindWithNoEntryHasNoAnswer) {
  PoolRig rig;
  // The pool wakes with an empty list. Unlike a dry entry, a kind with no entry has no template to
  // grow from, so the answer is null and an error, not a warning.
  PoolController& pool = rig.Make<PoolController>("Pool", [](PoolController&) {});
  cs::LogCapture log;
  EXPECT_EQ(pool.GetObjectByType(TypePool::miniball, {}, cs::Quat(1, 0, 0, 0)), nullptr);
  EXPECT_TRUE(log.Contains(cs::LogLevel::kError, "no entry serves 'miniball'"));
}

TEST(PoolController, InstanceCopiesTheAuthoredValuesOnly) {
  PoolRig rig;
  PoolController& pool = MiniballPool(rig, 2);
  // The source must have a label and two live copies before it is duplicated; otherwise the empty
  // name and list checked below would prove nothing.
  pool.RefreshLabels();
  EXPECT_EQ(pool._poolObjects[0].name, "miniball");
  const PoolObject copy = PoolObject::instance(pool._poolObjects[0]);
  EXPECT_EQ(copy.initCreate, 2);
  EXPECT_EQ(copy.objectPool.path, kMiniball);
  EXPECT_TRUE(copy.lstObjectWasPool.empty());
  EXPECT_TRUE(copy.name.empty());
}

TEST(EnumController, ConvertsOnlyTheExactNameOfAKind) {
  struct Case {
    const char* text;
    bool ok;
  };
  // The rejected texts show that the match folds no case, trims no spaces and takes no digit in
  // place of a name.
  for (const Case c : {Case{"miniball", true}, Case{"Miniball", false}, Case{"0", false},
                       Case{"", false}, Case{"miniball ", false}}) {
    // A new string for each case keeps an earlier message from satisfying a later check.
    std::string error;
    const std::optional<TypePool> kind = EnumController::ConvertToPool(c.text, &error);
    EXPECT_EQ(kind.has_value(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(*kind, TypePool::miniball);
    } else {
      EXPECT_EQ(error, "'" + std::string(c.text) + "' is not a pool kind (kinds: miniball)");
    }
  }
}

}  // namespace
}  // namespace curveshot::test
