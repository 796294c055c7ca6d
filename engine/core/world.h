#pragma once
// The world: the scene tree, the frame loop's game-side phases, the clock, input and randomness.
//
// Frame order (RunFrame): first-frame hooks → update → systems' tween phase → systems' physics
// phase (with contact dispatch) → late update → deferred destroys → systems' render phase.
// Input is fed by the program before RunFrame.
//
// - Destroy(x) takes effect in the deferred-destroy phase of this frame; DestroyNow(x) runs the
//   hooks at once. Either way the memory is freed only at a safe point (no hook or walk running),
//   so a component may destroy itself inside its own hook.
// - Components enabled during the update phase join the update list from the next frame.
// - Systems (tweens, physics, renderer…) plug in as `WorldSystem`s; the core knows none of them.
// - Main thread only: the thread that made the world. Debug builds assert it wherever objects
//   and components are created, destroyed or (de)activated.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <typeindex>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"

namespace cs {

class StateFields;

enum class FramePhase { kTweens, kPhysics, kRender };

/// A module that runs at fixed phases of each frame (tweens, physics, rendering…).
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void OnPhase(World& world, FramePhase phase) = 0;
  /// Called before any object is destroyed when the world shuts down.
  virtual void OnShutdown(World&) {}
};

class World {
 public:
  explicit World(uint64_t seed = 1);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Time& time() { return time_; }
  Input& input() { return input_; }
  Random& random() { return random_; }

  // ---- Objects ----------------------------------------------------------------------------
  /// A new object under `parent` (nullptr: a root). It is active; with `parent` inactive it is
  /// not active in the hierarchy, so no hook runs until it is.
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  /// Destroys at the end of this frame (the subtree with it). Twice is harmless.
  void Destroy(SceneObject* object);
  void Destroy(Component* component);
  /// Destroys at once: OnDisabled of the subtree, then OnDestroyed, parent first.
  void DestroyNow(SceneObject* object);
  void DestroyNow(Component* component);

  size_t rootCount() const { return roots_.size(); }
  SceneObject* root(size_t i) const { return roots_[i].get(); }
  /// An object by its full path ("Game/Level 1/Blocks"), or nullptr.
  SceneObject* Find(std::string_view path) const;
  /// The first T on an object active in the hierarchy, depth first through the roots in order
  /// (inactive subtrees are skipped), or nullptr. A walk of the whole tree: for lookups on
  /// demand, not for every frame.
  template <class T>
  T* FindComponent() const {
    for (const auto& r : roots_)
      if (T* t = r->GetComponentInChildren<T>()) return t;
    return nullptr;
  }

  /// Every world that exists, oldest first. Static accessors that must find an object "in the
  /// loaded scenes" without being handed a world look through these. Main thread only.
  static std::span<World* const> Live();
  /// Makes the calling thread the one that may change this world. For a world built by a
  /// loader thread and used by the main thread once it has joined the loader; the two threads
  /// must not use it at the same time.
  void AdoptCallingThread() { owner_ = std::this_thread::get_id(); }

  // ---- Frame loop ---------------------------------------------------------------------------
  /// Runs one frame of `realSeconds` (clamped to Time::kMaxDelta).
  void RunFrame(float realSeconds);

  /// Runs every created component's quit hook on active objects, once however often it's called.
  void RunQuitHooks();
  /// Runs the pause hooks (the app went to the background, or came back with false).
  void RunPauseHooks(bool paused);
  /// Destroys everything now (quit hooks are not run here).
  void DestroyAll();
  /// Destroys the roots that are not persistent (a scene load).
  void DestroyNonPersistent();

  // ---- Systems --------------------------------------------------------------------------------
  template <class T>
  T& AddSystem(std::unique_ptr<T> system) {
    T& ref = *system;
    systems_.push_back({typeid(T), std::move(system)});
    return ref;
  }
  template <class T>
  T* GetSystem() const {
    for (const auto& s : systems_)
      if (s.type == typeid(T)) return static_cast<T*>(s.system.get());
    return nullptr;
  }

  // ---- State hook for traces ----------------------------------------------------------------
  /// Game code sets this; the program calls it once per frame and writes a trace line on change.
  std::function<void(StateFields&)> statePublisher;

  // ---- Contact dispatch (physics) -------------------------------------------------------------
  enum class ContactEvent {
    kTriggerEnter,
    kTriggerStay,
    kTriggerExit,
    kCollisionEnter,
    kCollisionStay,
    kCollisionExit
  };
  /// Delivers one contact event to every enabled component of `object` (skipped if destroyed).
  void DeliverContact(SceneObject& object, ContactEvent event, const Contact& contact);

  // ---- Internals used by SceneObject and Component --------------------------------------------
  void OnActivityChanged(SceneObject& object);
  void OnComponentAdded(Component& component);
  void OnComponentEnabledChanged(Component& component);
  std::vector<std::unique_ptr<SceneObject>>& SiblingsOf(SceneObject& object);
  /// Called by SceneObject::SetParent once an object has moved.
  void OnParentChanged() { ++hierarchyVersion_; }
  /// Changes whenever an object moves to another parent (or to or from the roots): caches of
  /// the tree's order (the renderer's list) rebuild when it does. Creating and destroying
  /// objects leave it alone.
  uint64_t hierarchyVersion() const { return hierarchyVersion_; }
  /// Number of components in the update list (benchmarks, tests).
  size_t updateCount() const { return updateList_.count(); }
  /// Number of components in the late-update list (benchmarks, tests).
  size_t lateUpdateCount() const { return lateList_.count(); }

 private:
  struct SystemEntry {
    std::type_index type;
    std::unique_ptr<WorldSystem> system;
  };
  // Keeps memory and walks valid while engine loops or hooks run.
  struct Lock {
    explicit Lock(World& w) : world(w) { ++w.lockDepth_; }
    ~Lock() { --world.lockDepth_; }
    World& world;
  };

  void Reconcile(Component& c);
  void ReconcileSubtree(SceneObject& root);
  void CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out) const;
  void RunDestroyHooks(SceneObject& root);
  // Debug builds stop a worker thread that creates, destroys or (de)activates anything.
  void AssertOwnerThread() const;
  void DestroyComponentNow(Component& c);
  void AddToUpdateList(Component& c);
  void RemoveFromUpdateList(Component& c);
  void RunFirstFrames();
  void RunUpdates(bool late);
  void RunDeferredDestroys();
  void RunSystems(FramePhase phase);
  void CollectGarbage();
  // Calls `call` on every created component of the active objects, over a snapshot of the tree.
  void ForEachLiveComponent(void (*call)(Component&, bool), bool arg);

  Time time_;
  Input input_;
  Random random_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  std::vector<SystemEntry> systems_;

  // The components one update hook is called on, in the order they were enabled, with only
  // the components that override that hook; a leaver's slot is nullptr until compacted.
  struct HookList {
    explicit HookList(int32_t Component::*slotOf) : slotOf(slotOf) {}
    void Add(Component& c);
    void Remove(Component& c);
    void Compact();
    size_t count() const { return slots.size() - holes; }

    std::vector<Component*> slots;
    size_t holes = 0;
    int32_t Component::*slotOf;  // the component's index in `slots`, -1 when not in it
  };
  HookList updateList_{&Component::updateIndex_};
  HookList lateList_{&Component::lateIndex_};
  std::vector<Ref<Component>> startQueue_;
  std::vector<Ref<SceneObject>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  std::vector<std::unique_ptr<SceneObject>> deadObjects_;
  std::vector<SceneObject*> objectsWithDeadComponents_;
  std::vector<SceneObject*> scratch_;  // stack of subtree snapshots for nested walks
  int lockDepth_ = 0;
  uint64_t hierarchyVersion_ = 0;
  bool quitHooksRun_ = false;
  std::thread::id owner_ = std::this_thread::get_id();
};

}  // namespace cs
