#include "engine/core/world.h"

#include <algorithm>
#include <cassert>

#include "engine/core/log.h"

namespace cs {

namespace {
// Built on first use, so it is ready even for a World created during static initialization.
// Nothing guards it against concurrent changes.
std::vector<World*>& LiveWorlds() {
  static std::vector<World*> worlds;
  return worlds;
}
}  // namespace

World::World(uint64_t seed) : random_(seed) {
  updateList_.slots.reserve(1024);
  lateList_.slots.reserve(1024);
  startQueue_.reserve(256);
  destroyQueue_.reserve(256);
  scratch_.reserve(1024);
  LiveWorlds().push_back(this);
}

// With NDEBUG defined the assert disappears and this checks nothing.
void World::AssertOwnerThread() const {
  assert(std::this_thread::get_id() == owner_ &&
         "the scene is main-thread only: a worker (an async continuation) must not touch it");
}

// The span looks straight into the registry, so creating or destroying a World invalidates it.
std::span<World* const> World::Live() {
  return LiveWorlds();
}

World::~World() {
  // The order matters: the world leaves the registry first, systems shut down while the objects
  // still exist, and component destroy hooks run while the systems are still allocated.
  std::erase(LiveWorlds(), this);
  for (auto& s : systems_)
    s.system->OnShutdown(*this);
  DestroyAll();
  systems_.clear();
}

// ---- Objects -----------------------------------------------------------------------------------

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
  AssertOwnerThread();
  if (parent && parent->dying_) {
    log::Error("CreateObject: parent '{}' is being destroyed; '{}' is created at the root instead",
               parent->Path(), name);
    parent = nullptr;
  }
  std::unique_ptr<SceneObject> object(new SceneObject(*this, std::move(name)));
  SceneObject* raw = object.get();
  raw->parent_ = parent;
  raw->activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
  // Comes after parent_ is set, because SiblingsOf picks the list by it. The raw pointer survives
  // the move, as only ownership changes hands.
  SiblingsOf(*raw).push_back(std::move(object));
  return raw;
}

std::vector<std::unique_ptr<SceneObject>>& World::SiblingsOf(SceneObject& object) {
  return object.parent_ ? object.parent_->children_ : roots_;
}

// Takes one path segment and leaves the rest to the object: "a/b/c" looks for root "a", then asks
// it for "b/c". Only the first living root of that name is followed, so a second root "a" is not
// tried when "b/c" is missing under the first.
SceneObject* World::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (const auto& r : roots_) {
    if (r->name_ != first || r->dying_) continue;
    return slash == std::string_view::npos ? r.get() : r->Find(path.substr(slash + 1));
  }
  return nullptr;
}

// Only queues the object; it stays alive and keeps getting updates until RunDeferredDestroys. The
// flag keeps repeated requests from queueing it twice.
void World::Destroy(SceneObject* object) {
  AssertOwnerThread();
  if (!object || object->destroyRequested_ || object->dying_) return;
  object->destroyRequested_ = true;
  destroyQueue_.emplace_back(object);
}

void World::Destroy(Component* component) {
  AssertOwnerThread();
  if (!component || component->destroyRequested_ || component->dying_) return;
  component->destroyRequested_ = true;
  componentDestroyQueue_.emplace_back(component);
}

void World::DestroyNow(SceneObject* object) {
  AssertOwnerThread();
  if (!object || object->dying_) return;
  {
    Lock lock(*this);
    object->destroyRequested_ = true;
    RunDestroyHooks(*object);

    // Search from the back: short-lived objects (discs, effects) are usually the newest.
    auto& siblings = SiblingsOf(*object);
    auto it = std::find_if(siblings.rbegin(), siblings.rend(),
                           [&](const auto& p) { return p.get() == object; });
    // Ownership moves to deadObjects_, so the object outlives its hooks and any outer loop that
    // still points at it. The slot is empty by the time it is erased.
    deadObjects_.push_back(std::move(*it));
    // Converts the reverse iterator to a forward one for the same element. In [a, b, c] with `it`
    // at b, it.base() is c and std::next(it).base() is b.
    siblings.erase(std::next(it).base());
    object->parent_ = nullptr;
  }
  CollectGarbage();
}

void World::DestroyNow(Component* component) {
  AssertOwnerThread();
  if (!component || component->dying_) return;
  {
    Lock lock(*this);
    DestroyComponentNow(*component);
  }
  CollectGarbage();
}

// Parents come before their children in `out`, and so do their hooks.
void World::CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out) const {
  out.push_back(&root);
  for (const auto& child : root.children_)
    CollectSubtree(*child, out);
}

void World::RunDestroyHooks(SceneObject& root) {
  // Nothing can join a dying subtree (CreateObject and SetParent refuse), so one snapshot holds.
  const size_t base = scratch_.size();
  CollectSubtree(root, scratch_);
  const size_t end = scratch_.size();
  // The whole subtree is marked before any hook runs, so Reconcile leaves its components alone
  // while the hooks below execute.
  for (size_t i = base; i < end; ++i)
    scratch_[i]->dying_ = true;
  // Every OnDisabled in the snapshot comes before the first OnDestroyed. Slots are read by index
  // because a nested call may grow and reallocate scratch_, and the component count is read again
  // each time because a hook may add one.
  for (size_t i = base; i < end; ++i) {
    SceneObject& o = *scratch_[i];
    for (size_t k = 0; k < o.components_.size(); ++k) {
      Component& c = *o.components_[k];
      c.destroyRequested_ = true;
      if (!c.enabledDelivered_ || c.dying_) continue;
      c.enabledDelivered_ = false;
      RemoveFromUpdateList(c);
      c.OnDisabled();
    }
  }
  for (size_t i = base; i < end; ++i) {
    SceneObject& o = *scratch_[i];
    for (size_t k = 0; k < o.components_.size(); ++k) {
      Component& c = *o.components_[k];
      // A hook may have destroyed this component already, or an ancestor of the whole subtree; the
      // flag keeps OnDestroyed from running twice.
      if (c.dying_) continue;
      c.dying_ = true;
      if (c.created_) c.OnDestroyed();
    }
  }
  // Everything under the root is dead now: its handles read as null from here on. Components
  // added during the hooks never ran and are released with the rest.
  for (size_t i = base; i < end; ++i) {
    SceneObject& o = *scratch_[i];
    for (auto& c : o.components_) {
      c->dying_ = true;
      c->destroyRequested_ = true;
      c->enabledDelivered_ = false;
      RemoveFromUpdateList(*c);
      c->ReleaseHandle();
    }
    o.ReleaseHandle();
  }
  scratch_.resize(base);
}

void World::DestroyComponentNow(Component& c) {
  if (c.dying_) return;
  c.destroyRequested_ = true;
  if (c.enabledDelivered_) {
    c.enabledDelivered_ = false;
    RemoveFromUpdateList(c);
    c.OnDisabled();
  }
  if (c.dying_) return;  // destroyed again from inside OnDisabled
  c.dying_ = true;
  if (c.created_) c.OnDestroyed();
  // OnDisabled ran before dying_ was set, so re-enabling inside it may have put the component back
  // on the update list.
  c.enabledDelivered_ = false;
  RemoveFromUpdateList(c);
  c.ReleaseHandle();
  SceneObject& o = *c.object_;
  // The flag keeps each object on the list once, however many of its components die.
  if (!o.hasDeadComponents_) {
    o.hasDeadComponents_ = true;
    objectsWithDeadComponents_.push_back(&o);
  }
}

void World::CollectGarbage() {
  if (lockDepth_ > 0) return;
  // Dead components first: their objects may sit in deadObjects_ and must still be valid.
  for (SceneObject* o : objectsWithDeadComponents_) {
    std::erase_if(o->components_, [](const auto& c) { return c->dying_; });
    o->hasDeadComponents_ = false;
  }
  objectsWithDeadComponents_.clear();
  // Freeing may run nothing of ours (destructors call no hooks), so a plain clear is safe.
  deadObjects_.clear();

  updateList_.Compact();
  lateList_.Compact();
}

void World::DestroyAll() {
  // Hooks of a dying root may create new roots; bound the passes so a bad hook cannot hang us.
  for (int pass = 0; pass < 64 && !roots_.empty(); ++pass)
    while (!roots_.empty())
      DestroyNow(roots_.front().get());
  if (!roots_.empty()) log::Error("DestroyAll: destroy hooks keep creating objects; giving up");
  CollectGarbage();
}

void World::DestroyNonPersistent() {
  for (size_t i = 0; i < roots_.size();) {
    SceneObject* r = roots_[i].get();
    // Only the root's own flag counts; a persistent child goes with its root.
    if (r->persistent_) {
      ++i;
      continue;
    }
    DestroyNow(r);
    i = 0;  // hooks may have reordered the roots
  }
}

// ---- Lifecycle -------------------------------------------------------------------------------

void World::OnComponentAdded(Component& c) {
  AssertOwnerThread();
  Lock lock(*this);
  Reconcile(c);
}

void World::OnComponentEnabledChanged(Component& c) {
  Lock lock(*this);
  Reconcile(c);
}

void World::OnActivityChanged(SceneObject& object) {
  AssertOwnerThread();
  const bool parentActive = object.parent_ ? object.parent_->activeInHierarchy_ : true;
  const bool now = parentActive && object.activeSelf_;
  // Descendants depend on this object only through activeInHierarchy_, so if that holds, nothing
  // below changes. Toggling an object under an inactive parent ends here.
  if (now == object.activeInHierarchy_) return;
  // Flags first, for the whole subtree, so every hook that runs below sees the final state.
  auto update = [](SceneObject& o, bool active, auto& recurse) -> void {
    o.activeInHierarchy_ = active && o.activeSelf_;
    for (auto& child : o.children_)
      recurse(*child, o.activeInHierarchy_, recurse);
  };
  update(object, parentActive, update);
  ReconcileSubtree(object);
}

void World::ReconcileSubtree(SceneObject& root) {
  Lock lock(*this);
  const size_t base = scratch_.size();
  CollectSubtree(root, scratch_);
  const size_t end = scratch_.size();
  for (size_t i = base; i < end; ++i) {
    SceneObject& o = *scratch_[i];
    for (size_t k = 0; k < o.components_.size(); ++k)
      Reconcile(*o.components_[k]);
  }
  scratch_.resize(base);
}

// enabledDelivered_ records which of OnEnabled and OnDisabled was delivered last, so the two
// alternate. Flags and lists are updated before each hook, because a hook may re-enter this method
// and must find them current.
void World::Reconcile(Component& c) {
  SceneObject& o = *c.object_;
  if (c.dying_ || o.dying_) return;
  if (!o.activeInHierarchy_) {
    if (c.enabledDelivered_) {
      c.enabledDelivered_ = false;
      RemoveFromUpdateList(c);
      c.OnDisabled();
    }
    return;
  }
  // OnCreated waits for the object to be active for the first time, but does not wait for the
  // component to be enabled.
  if (!c.created_) {
    c.created_ = true;
    c.OnCreated();
    if (c.dying_ || o.dying_) return;
  }
  // Re-read everything: the hook above may have changed any of it (and delivered it already).
  const bool want = c.enabled_ && o.activeInHierarchy_;
  if (want == c.enabledDelivered_) return;
  c.enabledDelivered_ = want;
  if (want) {
    // A component that has had its first frame resumes updates directly; a new one waits in
    // startQueue_. startQueued_ prevents a second entry when it is disabled and enabled again
    // before the queue runs.
    if (c.started_) {
      AddToUpdateList(c);
    } else if (!c.startQueued_) {
      c.startQueued_ = true;
      startQueue_.emplace_back(&c);
    }
    c.OnEnabled();
  } else {
    RemoveFromUpdateList(c);
    c.OnDisabled();
  }
}

void World::AddToUpdateList(Component& c) {
  // A call per frame to an empty hook adds up over hundreds of components: only those that
  // override a hook join its list.
  const uint8_t phases = c.updatePhases();
  if (phases & Component::kUpdatePhase) updateList_.Add(c);
  if (phases & Component::kLateUpdatePhase) lateList_.Add(c);
}

void World::RemoveFromUpdateList(Component& c) {
  updateList_.Remove(c);
  lateList_.Remove(c);
}

void World::HookList::Add(Component& c) {
  if (c.*slotOf >= 0) return;
  c.*slotOf = static_cast<int32_t>(slots.size());
  slots.push_back(&c);
}

void World::HookList::Remove(Component& c) {
  if (c.*slotOf < 0) return;
  slots[static_cast<size_t>(c.*slotOf)] = nullptr;
  c.*slotOf = -1;
  ++holes;
}

void World::HookList::Compact() {
  if (holes == 0) return;
  size_t out = 0;
  for (Component* c : slots) {
    if (!c) continue;
    c->*slotOf = static_cast<int32_t>(out);
    slots[out++] = c;
  }
  slots.resize(out);
  holes = 0;
}

// ---- Frame loop ------------------------------------------------------------------------------

void World::RunFrame(float realSeconds) {
  time_.BeginFrame(realSeconds);
  RunFirstFrames();
  RunUpdates(false);
  RunSystems(FramePhase::kTweens);
  RunSystems(FramePhase::kPhysics);
  RunUpdates(true);
  RunDeferredDestroys();
  CollectGarbage();
  RunSystems(FramePhase::kRender);
}

void World::RunFirstFrames() {
  Lock lock(*this);
  // Components enabled by a first-frame hook start in this same pass.
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i].get();
    // The handle reads null if the component was destroyed while it waited.
    if (!c) continue;
    c->startQueued_ = false;
    if (!c->enabledDelivered_ || c->started_) continue;  // re-queued when enabled again
    c->started_ = true;
    c->OnFirstFrame();
    // OnFirstFrame may have disabled or destroyed the component. If it was disabled and enabled
    // again, it is on the list already and the add does nothing.
    if (c->enabledDelivered_ && !c->dying_) AddToUpdateList(*c);
  }
  startQueue_.clear();
}

void World::RunUpdates(bool late) {
  Lock lock(*this);
  // By index, and only the entries there at the start: hooks may enable components (they join
  // from the next frame) or disable them (their slots read nullptr).
  std::vector<Component*>& list = (late ? lateList_ : updateList_).slots;
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c) continue;
    if (late)
      c->OnLateUpdate();
    else
      c->OnUpdate();
  }
}

void World::RunSystems(FramePhase phase) {
  Lock lock(*this);
  for (auto& s : systems_)
    s.system->OnPhase(*this, phase);
}

void World::RunDeferredDestroys() {
  // One lock for the batch: memory is freed and the update list compacted once, afterwards.
  Lock lock(*this);
  // Destroy hooks may ask for more destroys; they join this same pass.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    // Objects go first, so a queued component that died with its object reads as null below.
    // Indexing copes with hooks that append to the queue.
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
      SceneObject* o = destroyQueue_[i].get();
      if (o) DestroyNow(o);
    }
    destroyQueue_.clear();
    for (size_t i = 0; i < componentDestroyQueue_.size(); ++i) {
      Component* c = componentDestroyQueue_[i].get();
      if (c) DestroyNow(c);
    }
    componentDestroyQueue_.clear();
  }
}

void World::ForEachLiveComponent(void (*call)(Component&, bool), bool arg) {
  Lock lock(*this);
  const size_t base = scratch_.size();
  for (const auto& r : roots_)
    CollectSubtree(*r, scratch_);
  const size_t end = scratch_.size();
  for (size_t i = base; i < end; ++i) {
    SceneObject& o = *scratch_[i];
    if (o.dying_ || !o.activeInHierarchy_) continue;
    for (size_t k = 0; k < o.components_.size(); ++k) {
      Component& c = *o.components_[k];
      // Disabled components are called too, provided OnCreated has run.
      if (c.created_ && !c.dying_) call(c, arg);
    }
  }
  scratch_.resize(base);
}

void World::RunQuitHooks() {
  if (quitHooksRun_) return;
  // Set before the hooks, so a quit request from inside one does not start a second round.
  quitHooksRun_ = true;
  ForEachLiveComponent([](Component& c, bool) { c.OnApplicationQuit(); }, false);
}

void World::RunPauseHooks(bool paused) {
  ForEachLiveComponent([](Component& c, bool p) { c.OnApplicationPause(p); }, paused);
}

void World::DeliverContact(SceneObject& object, ContactEvent event, const Contact& contact) {
  if (object.dying_ || !object.activeInHierarchy_) return;
  Lock lock(*this);
  for (size_t k = 0; k < object.components_.size(); ++k) {
    Component& c = *object.components_[k];
    // Contacts reach disabled components as well; only those not yet created or already dying are
    // skipped.
    if (!c.created_ || c.dying_) continue;
    switch (event) {
      case ContactEvent::kTriggerEnter:
        c.OnTriggerEnter(contact);
        break;
      case ContactEvent::kTriggerStay:
        c.OnTriggerStay(contact);
        break;
      case ContactEvent::kTriggerExit:
        c.OnTriggerExit(contact);
        break;
      case ContactEvent::kCollisionEnter:
        c.OnCollisionEnter(contact);
        break;
      case ContactEvent::kCollisionStay:
        c.OnCollisionStay(contact);
        break;
      case ContactEvent::kCollisionExit:
        c.OnCollisionExit(contact);
        break;
    }
    if (object.dying_ || !object.activeInHierarchy_) return;  // a handler took the object away
  }
}

}  // namespace cs
