// Hook order of components under creation, activation and destruction, including changes made
// from inside hooks; component lookups by class.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace cs {
namespace {

using Journal = std::vector<std::string>;

// Writes "<object>:<hook>" for every hook; each hook may run an action set by the test.
class Probe : public Component {
 public:
  CS_COMPONENT(Probe)
  Journal* journal = nullptr;
  // An empty function is skipped by Run, so a test sets just the hooks it cares about. The late,
  // quit and pause hooks take no action and are merely noted.
  std::function<void(Probe&)> onCreated, onEnabled, onFirstFrame, onUpdate, onDisabled, onDestroyed;

 protected:
  // Uses journal without a null check, so it must be set before the component can receive its
  // first hook; Fixture::Add sees to that.
  void Note(const char* hook) { journal->push_back(object().name() + ":" + hook); }
  void Run(const std::function<void(Probe&)>& f) {
    if (f) f(*this);
  }
  // The note is written before the action runs, so hooks that the action triggers land in the
  // journal after the one that caused them.
  void OnCreated() override { Note("created"), Run(onCreated); }
  void OnEnabled() override { Note("enabled"), Run(onEnabled); }
  void OnFirstFrame() override { Note("first"), Run(onFirstFrame); }
  void OnUpdate() override { Note("update"), Run(onUpdate); }
  void OnLateUpdate() override { Note("late"); }
  void OnDisabled() override { Note("disabled"), Run(onDisabled); }
  void OnDestroyed() override { Note("destroyed"), Run(onDestroyed); }
  void OnApplicationQuit() override { Note("quit"); }
  void OnApplicationPause(bool paused) override { Note(paused ? "pause" : "resume"); }
};

// One world plus the journal that its probes share. Tests and scenarios each make their own, so
// entries from one never reach another.
struct Fixture {
  Journal journal;  // declared first: the world's teardown still writes to it
  World world;
  // `setup` runs before the component is added, so it can hook OnCreated and OnEnabled too.
  Probe* Add(SceneObject* o, bool enabled = true, const std::function<void(Probe&)>& setup = {}) {
    // Built by hand rather than with AddComponent<Probe>(), because on an active object the
    // created and enabled hooks run inside AddComponent. The journal, the enabled flag and the
    // setup actions must be in place by then.
    auto probe = std::make_unique<Probe>();
    probe->journal = &journal;
    probe->SetEnabled(enabled);
    if (setup) setup(*probe);
    // Ownership moves to the object here. The raw pointer handed back is good only while the
    // component lives, so a test that destroys it during setup must not use the result.
    return static_cast<Probe*>(o->AddComponent(std::move(probe)));
  }
  SceneObject* Make(const char* name, SceneObject* parent = nullptr) {
    return world.CreateObject(name, parent);
  }
  void Frame() { world.RunFrame(1.0f / 60); }
};

// expected is the whole journal in order, so an extra or repeated hook fails a scenario just as a
// missing one does.
struct Scenario {
  const char* name;
  std::function<void(Fixture&)> run;
  Journal expected;
};

TEST(Lifecycle, HookOrderForEachScenario) {
  const std::vector<Scenario> scenarios = {
      {"component added to an active object",
       [](Fixture& f) {
         f.Add(f.Make("A"));
         f.Frame();
         f.Frame();
       },
       {"A:created", "A:enabled", "A:first", "A:update", "A:late", "A:update", "A:late"}},
      {"object made inactive before its component is added runs nothing until activated",
       [](Fixture& f) {
         SceneObject* a = f.Make("A");
         a->SetActive(false);
         f.Add(a);
         f.Frame();
         // The marker splits the journal: a hook that ran while the object was inactive would
         // stand before it.
         f.journal.push_back("--");
         a->SetActive(true);
         f.Frame();
       },
       {"--", "A:created", "A:enabled", "A:first", "A:update", "A:late"}},
      {"a disabled component is created but not enabled, and starts when enabled",
       [](Fixture& f) {
         Probe* p = f.Add(f.Make("A"), false);
         f.Frame();
         p->SetEnabled(true);
         f.Frame();
       },
       {"A:created", "A:enabled", "A:first", "A:update", "A:late"}},
      {"activating a parent creates and enables the children, parent first",
       [](Fixture& f) {
         SceneObject* p = f.Make("P");
         p->SetActive(false);
         f.Add(p);
         f.Add(f.Make("C", p));
         // Nothing has run for P or C until this call, which does all the work without a frame. P
         // is both created and enabled before C is created, so a child's hooks can count on a
         // ready parent.
         p->SetActive(true);
       },
       {"P:created", "P:enabled", "C:created", "C:enabled"}},
      {"deactivate and reactivate: no second creation or first frame",
       [](Fixture& f) {
         SceneObject* p = f.Make("P");
         f.Add(f.Make("C", p));
         f.Frame();
         // Only the parent is switched; C keeps its own active flag and is reached through the
         // hierarchy. It had its first frame already, so the return brings "enabled" and then
         // plain updates.
         p->SetActive(false);
         p->SetActive(true);
         f.Frame();
       },
       {"C:created", "C:enabled", "C:first", "C:update", "C:late", "C:disabled", "C:enabled",
        "C:update", "C:late"}},
      {"deactivated before its first frame: the first frame waits for reactivation",
       [](Fixture& f) {
         SceneObject* a = f.Make("A");
         f.Add(a);
         // The disable comes before any frame, so "first" is still owed. The frame run while
         // inactive must not use it up.
         a->SetActive(false);
         f.Frame();
         a->SetActive(true);
         f.Frame();
       },
       {"A:created", "A:enabled", "A:disabled", "A:enabled", "A:first", "A:update", "A:late"}},
      {"deferred destroy runs after the frame's late update",
       [](Fixture& f) {
         SceneObject* a = f.Make("A");
         // The request is made during update, yet "late" still follows in the same frame before
         // the hooks of destruction. The second frame shows that nothing more comes.
         f.Add(a)->onUpdate = [](Probe& p) { p.world().Destroy(&p.object()); };
         f.Frame();
         f.Frame();
       },
       {"A:created", "A:enabled", "A:first", "A:update", "A:late", "A:disabled", "A:destroyed"}},
      {"destroy now of a parent: disable the subtree, then destroy it, parent first",
       [](Fixture& f) {
         SceneObject* p = f.Make("P");
         f.Add(p);
         f.Add(f.Make("C", p));
         // The subtree is walked twice: P and C are both disabled before either is destroyed, so
         // an OnDestroyed hook never sees an enabled relative.
         f.world.DestroyNow(p);
       },
       {"P:created", "P:enabled", "C:created", "C:enabled", "P:disabled", "C:disabled",
        "P:destroyed", "C:destroyed"}},
      {"an object never active runs no destroy hook",
       [](Fixture& f) {
         SceneObject* a = f.Make("A");
         a->SetActive(false);
         f.Add(a);
         f.world.DestroyNow(a);
       },
       {}},
      {"destroying twice (deferred then now, then deferred) runs the hooks once",
       [](Fixture& f) {
         // After DestroyNow the memory may be gone: callers hold a Ref, which reads as null.
         Ref<SceneObject> a = f.Make("A");
         f.Add(a);
         f.world.Destroy(a);
         // The deferred request above is still pending when the object goes. Neither the later
         // calls through the dead Ref nor the frame's end may run the hooks again.
         f.world.DestroyNow(a);
         f.world.Destroy(a);
         f.world.DestroyNow(a);
         f.Frame();
       },
       {"A:created", "A:enabled", "A:disabled", "A:destroyed"}},
      {"destroy now inside its own update: no late update, no crash",
       [](Fixture& f) {
         f.Add(f.Make("A"))->onUpdate = [](Probe& p) { p.world().DestroyNow(&p.object()); };
         f.Frame();
         f.Frame();
       },
       {"A:created", "A:enabled", "A:first", "A:update", "A:disabled", "A:destroyed"}},
      {"a component destroying a later one now skips its update",
       [](Fixture& f) {
         Probe* a = f.Add(f.Make("A"));
         SceneObject* b = f.Make("B");
         f.Add(b);
         // A was enabled first, so it updates first, and B is gone before its turn. B still has
         // its "first" entry because first-frame hooks of both run before any update.
         a->onUpdate = [b](Probe& p) { p.world().DestroyNow(b); };
         f.Frame();
       },
       {"A:created", "A:enabled", "B:created", "B:enabled", "A:first", "B:first", "A:update",
        "B:disabled", "B:destroyed", "A:late"}},
      {"deactivating a later object during update skips its update",
       [](Fixture& f) {
         Probe* a = f.Add(f.Make("A"));
         SceneObject* b = f.Make("B");
         f.Add(b);
         // Same shape as the scenario above, but B survives: it gets "disabled" without
         // "destroyed", and neither updates nor late updates.
         a->onUpdate = [b](Probe&) { b->SetActive(false); };
         f.Frame();
       },
       {"A:created", "A:enabled", "B:created", "B:enabled", "A:first", "B:first", "A:update",
        "B:disabled", "A:late"}},
      {"deactivating itself inside OnEnabled",
       [](Fixture& f) {
         f.Add(f.Make("A"), true, [](Probe& probe) {
           // The disable happens while the enable is still under way. The frame afterwards adds
           // nothing, so the component must not remain queued for its first frame.
           probe.onEnabled = [](Probe& p) { p.object().SetActive(false); };
         });
         f.Frame();
       },
       {"A:created", "A:enabled", "A:disabled"}},
      {"destroying itself now inside OnCreated: no enable",
       [](Fixture& f) {
         f.Add(f.Make("A"), true, [](Probe& probe) {
           // The component was never enabled, so "destroyed" follows "created" with no "disabled"
           // between them.
           probe.onCreated = [](Probe& p) { p.world().DestroyNow(&p.object()); };
         });
         f.Frame();
       },
       {"A:created", "A:destroyed"}},
      {"a component added during update starts next frame",
       [](Fixture& f) {
         SceneObject* b = f.Make("B");
         // B is created and enabled at once, in the middle of A's update, but sits out the rest of
         // that frame: A:late comes with no B:late. In the next frame B:first precedes both
         // updates, and B runs after A because it was enabled later.
         f.Add(f.Make("A"))->onUpdate = [&f, b](Probe& p) {
           if (b->componentCount() == 0) f.Add(b);
           p.onUpdate = nullptr;
         };
         f.Frame();
         f.Frame();
       },
       {"A:created", "A:enabled", "A:first", "A:update", "B:created", "B:enabled", "A:late",
        "B:first", "A:update", "B:update", "A:late", "B:late"}},
      {"a child created under a dying object goes to the root instead",
       [](Fixture& f) {
         SceneObject* p = f.Make("P");
         // Late names the dying P as its parent. It is created and enabled but gets no "disabled"
         // or "destroyed", so it did not go down with P.
         f.Add(p)->onDestroyed = [&f](Probe& probe) { f.Add(f.Make("Late", &probe.object())); };
         f.world.DestroyNow(p);
       },
       {"P:created", "P:enabled", "P:disabled", "P:destroyed", "Late:created", "Late:enabled"}},
      {"a destroyed child object inside a parent's disable does not get hooks twice",
       [](Fixture& f) {
         SceneObject* p = f.Make("P");
         SceneObject* c = f.Make("C", p);
         // C is destroyed from inside the parent's own teardown. The nested call must neither
         // repeat C's hooks nor pull C:destroyed ahead of P:destroyed.
         f.Add(p)->onDisabled = [c](Probe& probe) { probe.world().DestroyNow(c); };
         f.Add(c);
         f.world.DestroyNow(p);
       },
       {"P:created", "P:enabled", "C:created", "C:enabled", "P:disabled", "C:disabled",
        "P:destroyed", "C:destroyed"}},
      {"quit hooks run once; pause hooks each time",
       [](Fixture& f) {
         f.Add(f.Make("A"));
         f.world.RunPauseHooks(true);
         f.world.RunPauseHooks(false);
         f.world.RunQuitHooks();
         f.world.RunQuitHooks();
       },
       {"A:created", "A:enabled", "A:pause", "A:resume", "A:quit"}},
      {"re-parenting under an inactive parent disables, back under an active one enables",
       [](Fixture& f) {
         SceneObject* off = f.Make("Off");
         off->SetActive(false);
         SceneObject* a = f.Make("A");
         f.Add(a);
         // A's own active flag is never touched; its state follows the new parent. Passing nullptr
         // next moves it back to the root, where it is enabled again without a second "created".
         a->SetParent(off);
         a->SetParent(nullptr);
       },
       {"A:created", "A:enabled", "A:disabled", "A:enabled"}},
  };
  for (const Scenario& s : scenarios) {
    Fixture f;
    s.run(f);
    // Compared while f is alive, because tearing down its world can write further entries.
    EXPECT_EQ(f.journal, s.expected) << s.name;
  }
}

class Shape : public Component {
 public:
  CS_COMPONENT(Shape)
};
class Ring final : public Shape {
 public:
  CS_COMPONENT(Ring)
};
class Marker final : public Component {
 public:
  CS_COMPONENT(Marker)
};

// Lookups by a base, a final class and a class the object lacks, in components' order; the
// final classes go by their exact type, the others by a cast.
TEST(Lifecycle, LookupsFindComponentsByTheirClassOrABase) {
  Fixture f;
  SceneObject* a = f.Make("A");
  // The marker goes in first, so lookups for Shape and Ring have to pass over a component of
  // another class before they reach a match.
  auto* marker = a->AddComponent<Marker>();
  auto* first = a->AddComponent<Ring>();
  auto* second = a->AddComponent<Ring>();
  EXPECT_EQ(a->GetComponent<Shape>(), first);
  EXPECT_EQ(a->GetComponent<Ring>(), first);
  EXPECT_EQ(a->GetComponent<const Ring>(), first);
  EXPECT_EQ(a->GetComponent<Marker>(), marker);
  EXPECT_EQ(a->GetComponent<Probe>(), nullptr);
  EXPECT_EQ(f.Make("B")->GetComponent<Marker>(), nullptr);
  std::vector<Ring*> rings;
  a->GetComponents(rings);
  EXPECT_EQ(rings, (std::vector<Ring*>{first, second}));

  // Only a request: no frame runs in this test, so the lookups below must skip a component that
  // still exists.
  f.world.Destroy(first);
  EXPECT_EQ(a->GetComponent<Ring>(), second) << "a pending destroy is skipped";
  f.world.Destroy(marker);
  EXPECT_EQ(a->GetComponent<Marker>(), nullptr);
}

TEST(Lifecycle, DestroyingAComponentRemovesItFromLookups) {
  Fixture f;
  SceneObject* a = f.Make("A");
  Probe* p = f.Add(a);
  Ref<Probe> ref = p;
  f.world.Destroy(p);
  EXPECT_EQ(a->GetComponent<Probe>(), nullptr) << "a pending destroy hides the component";
  EXPECT_NE(ref.get(), nullptr) << "the component lives until the end of the frame";
  // The pending component takes part in this whole frame, with "first", "update" and "late", and
  // is taken down after it.
  f.Frame();
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(a->componentCount(), 0u);
  EXPECT_EQ(f.journal, (Journal{"A:created", "A:enabled", "A:first", "A:update", "A:late",
                                "A:disabled", "A:destroyed"}));
}

TEST(Lifecycle, QuitRunsOnlyOnActiveObjects) {
  Fixture f;
  f.Add(f.Make("On"));
  SceneObject* off = f.Make("Off");
  f.Add(off);
  off->SetActive(false);
  // Drops the creation entries and Off's "disabled", leaving just what the quit call writes.
  f.journal.clear();
  f.world.RunQuitHooks();
  EXPECT_EQ(f.journal, (Journal{"On:quit"}));
}

TEST(Lifecycle, DestroyAllEmptiesTheWorldAndReleasesHandles) {
  // A baseline rather than zero, since the count is global and may include handles held outside
  // this test.
  const uint32_t before = HandleRegistry::LiveCount();
  {
    Fixture f;
    SceneObject* p = f.Make("P");
    f.Add(p);
    f.Add(f.Make("C", p));
    f.Frame();
    f.world.DestroyAll();
    EXPECT_EQ(f.world.rootCount(), 0u);
    EXPECT_EQ(f.world.updateCount(), 0u);
  }
  // Checked after the scope closes, so the teardown of the world itself is included.
  EXPECT_EQ(HandleRegistry::LiveCount(), before);
}

// Components that override only some of the update hooks, for the dispatch tests.
class UpdateOnly : public Component {
 public:
  CS_COMPONENT(UpdateOnly)
  Journal* journal = nullptr;

 protected:
  void OnUpdate() override { journal->push_back(object().name() + ":update"); }
};

// Has a late update and nothing else, so it must be counted in the late list and stay out of the
// update list.
class LateOnly : public Component {
 public:
  CS_COMPONENT(LateOnly)
  Journal* journal = nullptr;

 protected:
  void OnLateUpdate() override { journal->push_back(object().name() + ":late"); }
};

class NoUpdates : public Component {
 public:
  CS_COMPONENT(NoUpdates)
};

// Inherits OnUpdate from a base that is not Component and adds its own late update.
class UpdateAndLate : public UpdateOnly {
 public:
  CS_COMPONENT(UpdateAndLate)

 protected:
  void OnLateUpdate() override { journal->push_back(object().name() + ":late"); }
};

// Each case is checked three ways: the phase bits the component reports, the hooks that run in a
// steady frame, and the sizes of the world's two lists. A type entered in a list it has no hook
// for would leave the journal unchanged and show up only in the counts.
TEST(Lifecycle, EachUpdateHookReachesExactlyTheTypesThatOverrideIt) {
  struct Case {
    const char* name;
    // Adds the component and points it at the fixture's journal before any frame runs, as the
    // hooks write to it unchecked. NoUpdates has no journal to set.
    std::function<Component*(SceneObject&, Journal&)> add;
    uint8_t phases;
    Journal frame;  // one steady frame of that component alone
  };
  const std::vector<Case> cases = {
      {"update only",
       [](SceneObject& o, Journal& j) {
         auto* c = o.AddComponent<UpdateOnly>();
         c->journal = &j;
         return c;
       },
       Component::kUpdatePhase,
       {"A:update"}},
      {"late only",
       [](SceneObject& o, Journal& j) {
         auto* c = o.AddComponent<LateOnly>();
         c->journal = &j;
         return c;
       },
       Component::kLateUpdatePhase,
       {"A:late"}},
      {"neither", [](SceneObject& o, Journal&) { return o.AddComponent<NoUpdates>(); }, 0, {}},
      {"one inherited from a game base, one its own",
       [](SceneObject& o, Journal& j) {
         auto* c = o.AddComponent<UpdateAndLate>();
         c->journal = &j;
         return c;
       },
       Component::kUpdatePhase | Component::kLateUpdatePhase,
       {"A:update", "A:late"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    Component* added = c.add(*f.Make("A"), f.journal);
    EXPECT_EQ(added->updatePhases(), c.phases);
    f.Frame();  // first frame: joins the lists
    f.journal.clear();
    f.Frame();
    EXPECT_EQ(f.journal, c.frame);
    EXPECT_EQ(f.world.updateCount(), (c.phases & Component::kUpdatePhase) ? 1u : 0u);
    EXPECT_EQ(f.world.lateUpdateCount(), (c.phases & Component::kLateUpdatePhase) ? 1u : 0u);
    // Disabling must take the component out of both lists, not just silence it, hence the count
    // check after the frame.
    added->SetEnabled(false);
    f.journal.clear();
    f.Frame();
    EXPECT_EQ(f.journal, Journal{});
    EXPECT_EQ(f.world.updateCount() + f.world.lateUpdateCount(), 0u);
  }
}

TEST(Lifecycle, UpdateOrderIsEnableOrderInBothPhasesWhateverHooksEachHas) {
  Fixture f;
  f.Add(f.Make("P"));  // both hooks
  // N has neither hook. It stands between P and L in enable order and must leave no gap or entry
  // in either phase.
  f.Make("N")->AddComponent<NoUpdates>();
  auto* late = f.Make("L")->AddComponent<LateOnly>();
  late->journal = &f.journal;
  auto* update = f.Make("U")->AddComponent<UpdateOnly>();
  update->journal = &f.journal;
  f.Frame();
  f.journal.clear();
  f.Frame();
  // Enable order is P, N, L, U. Leaving out those without the hook gives P, U for update and P, L
  // for late update.
  EXPECT_EQ(f.journal, (Journal{"P:update", "U:update", "P:late", "L:late"}));

  // Switched off and on again, a component goes to the back of each list it is in.
  late->SetEnabled(false);
  late->SetEnabled(true);
  // Root 0 is P, the first object made. Its probe is switched after L, which decides the late
  // order: L's switch leaves P, L as it was, then P moves behind it to give L, P. In the update
  // list, P, U becomes U, P.
  f.world.root(0)->GetComponent<Probe>()->SetEnabled(false);
  f.world.root(0)->GetComponent<Probe>()->SetEnabled(true);
  f.journal.clear();
  f.Frame();
  EXPECT_EQ(f.journal, (Journal{"U:update", "P:update", "L:late", "P:late"}));
}

}  // namespace
}  // namespace cs
