// The singleton base: one registered instance per type, found on demand, kept across scene
// loads, duplicates removed.
#include "game/services/singleton.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/store/store_system.h"
#include "game/services/manager_data.h"

namespace curveshot::test {
namespace {

// Drives the Singleton base through a small component and checks which instance the accessor
// returns as objects are created, dropped by a scene load or destroyed. An instance is registered
// either by its own creation step, which also makes a root object persistent unless flagged, or by
// an earlier accessor call that finds it in the scene, which does not. A duplicate is removed only
// at the end of the frame, so tests that care about removal run one frame before they check.
class Probe : public Singleton<Probe> {
 public:
  CS_COMPONENT(Probe)
  int value = 0;
};

// Asks for the singleton from its own creation hook, which runs before the Probe's on the same
// object: the accessor finds a Probe whose creation has not run yet.
class EarlyCaller : public cs::Component {
 public:
  CS_COMPONENT(EarlyCaller)
  Probe* found = nullptr;

 protected:
  void OnCreated() override { found = Probe::I(); }
};

cs::SceneObject* ProbeObject(cs::World& world, const char* name, bool needDestroy = false) {
  cs::SceneObject* o = world.CreateObject(name);
  // The Probe is added while the object is inactive so that m_IsNeedDestroy is set before the
  // creation step reads it. Activating the object then runs that step; on an active object the
  // flag would come too late.
  o->SetActive(false);
  o->AddComponent<Probe>()->m_IsNeedDestroy = needDestroy;
  o->SetActive(true);
  return o;
}

TEST(Singleton, TheFirstCreatedRegistersAndIsKeptAcrossLoadsUnlessFlagged) {
  for (const bool needDestroy : {false, true}) {
    cs::World world;
    cs::SceneObject* first = ProbeObject(world, "First", needDestroy);
    EXPECT_EQ(Probe::I(), first->GetComponent<Probe>()) << needDestroy;
    EXPECT_EQ(first->persistent(), !needDestroy);

    first->GetComponent<Probe>()->value = 7;
    world.DestroyNonPersistent();  // a scene load
    if (needDestroy) {
      // `first` was destroyed with its scene in this branch, so only the accessor may be asked.
      EXPECT_EQ(Probe::I(), nullptr) << "a flagged instance goes with its scene";
    } else {
      ASSERT_EQ(Probe::I(), first->GetComponent<Probe>());
      EXPECT_EQ(Probe::I()->value, 7) << "the kept instance keeps its state";
    }
  }
}

TEST(Singleton, ALaterDuplicateDestroysItsObjectAtTheEndOfTheFrame) {
  cs::World world;
  cs::SceneObject* first = ProbeObject(world, "First");
  // A Ref turns false once its object is destroyed, while a raw pointer would dangle after the
  // frame below.
  cs::Ref<cs::SceneObject> second = ProbeObject(world, "Second");
  EXPECT_TRUE(second) << "not at once";
  EXPECT_EQ(Probe::I(), first->GetComponent<Probe>());
  world.RunFrame(1.0f / 60);
  EXPECT_FALSE(second) << "the duplicate's object is gone";
  EXPECT_EQ(Probe::I(), first->GetComponent<Probe>()) << "the first keeps running";
  EXPECT_TRUE(first->activeSelf());
}

TEST(Singleton, FoundBeforeItsCreationItIsRegisteredButNotKeptAcrossLoads) {
  cs::World world;
  cs::SceneObject* o = world.CreateObject("Early");
  o->SetActive(false);
  // The caller is added first so that its hook runs first. In the other order the Probe would
  // register itself and its object would become persistent.
  auto* caller = o->AddComponent<EarlyCaller>();
  auto* probe = o->AddComponent<Probe>();
  o->SetActive(true);
  EXPECT_EQ(caller->found, probe) << "the accessor finds the instance in the scene";
  EXPECT_EQ(Probe::I(), probe);
  EXPECT_FALSE(o->persistent()) << "its own creation step found itself registered";
  world.RunFrame(1.0f / 60);
  EXPECT_TRUE(o->activeSelf()) << "and did not destroy itself";
}

TEST(Singleton, WithNothingPresentTheAccessorSearchesAgainEachTime) {
  cs::World world;
  EXPECT_EQ(Probe::I(), nullptr);
  cs::SceneObject* hidden = world.CreateObject("Hidden");
  hidden->SetActive(false);
  hidden->AddComponent<Probe>();
  EXPECT_EQ(Probe::I(), nullptr) << "an inactive object is not found";

  cs::SceneObject* o = world.CreateObject("Late");
  o->SetActive(false);
  // Both null answers above must not be remembered. This hook asks before the Probe's own creation
  // step has run, so only a new search of the scene can find it.
  auto* caller = o->AddComponent<EarlyCaller>();
  o->AddComponent<Probe>();
  o->SetActive(true);
  EXPECT_EQ(caller->found, o->GetComponent<Probe>()) << "none earlier did not stick";
}

TEST(Singleton, DestroyingTheRegisteredOneLetsTheNextCreatedRegister) {
  cs::World world;
  cs::SceneObject* first = ProbeObject(world, "First");
  // DestroyNow acts at once, so the accessor must already return null without a frame in between.
  world.DestroyNow(first);
  EXPECT_EQ(Probe::I(), nullptr);
  cs::SceneObject* next = ProbeObject(world, "Next");
  EXPECT_EQ(Probe::I(), next->GetComponent<Probe>());
  // A duplicate would still be alive until the end of a frame, so one is run to show that `next`
  // really took the free place.
  world.RunFrame(1.0f / 60);
  EXPECT_TRUE(next->activeSelf());
}

TEST(Singleton, OnAChildObjectItWarnsAndGoesWithItsScene) {
  cs::World world;
  cs::LogCapture log;
  cs::SceneObject* parent = world.CreateObject("Managers");
  cs::SceneObject* child = world.CreateObject("Probe", parent);
  // Parent and child are both active, so the creation step runs here with the parent already set.
  // The warning names the object by its path from the root, and the child is not kept, so the load
  // below removes it.
  child->AddComponent<Probe>();
  EXPECT_TRUE(log.Contains(cs::LogLevel::kWarn, "Managers/Probe"));
  EXPECT_FALSE(parent->persistent());
  world.DestroyNonPersistent();
  EXPECT_EQ(Probe::I(), nullptr);
}

TEST(Singleton, TwoManagerDataInOneSceneKeepTheFirstAndBothReadTheRecord) {
  cs::World world;
  cs::SceneObject* first = world.CreateObject("Data A");
  first->AddComponent<ManagerData>();
  cs::Ref<cs::SceneObject> second = world.CreateObject("Data B");
  // The pointer is good only until the frame runs, because the duplicate component goes with its
  // object; its data is therefore checked first.
  auto* duplicate = second->AddComponent<ManagerData>();
  EXPECT_TRUE(duplicate->GameData().IsSound) << "its own creation step still ran";
  world.RunFrame(1.0f / 60);
  EXPECT_FALSE(second);
  EXPECT_EQ(ManagerData::I(), first->GetComponent<ManagerData>());
}

}  // namespace
}  // namespace curveshot::test
