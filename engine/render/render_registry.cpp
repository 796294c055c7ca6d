#include "engine/render/render_registry.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace cs {

using Entry = RenderRegistry::Entry;

struct RenderRegistry::List {
  const World* world = nullptr;
  std::vector<Entry> ordered;  // walk order; entries that left keep their place, not listed
  std::vector<Entry> added;    // joined since the last ordering, in no order
  std::vector<Entry> scratch;  // the listed ones while they are put in order
  std::vector<SceneObject*> walk;
  uint64_t hierarchyVersion = 0;
  uint32_t epoch = 1;  // changes when the list passes to another world: older slots mean nothing
  size_t listed = 0;

  List() {
    ordered.reserve(512);
    added.reserve(64);
    scratch.reserve(512);
    walk.reserve(512);
  }
  bool Holds(const Slot& s) const { return s.list == this && s.epoch == epoch; }
};

namespace {

// One per world that lists something now. A list with nothing listed may pass to another world
// (a gone world's teardown has emptied its list), so tests that make thousands of worlds keep a
// handful of lists.
// NOTE: never freed, so that a component torn down after the statics (a world held in a
// static) still finds the list its slot points at.
std::vector<std::unique_ptr<RenderRegistry::List>>& Lists() {
  static auto* lists = new std::vector<std::unique_ptr<RenderRegistry::List>>();
  return *lists;
}

RenderRegistry::List* Find(const World& world) {
  for (auto& l : Lists())
    if (l->world == &world) return l.get();
  return nullptr;
}

RenderRegistry::List& ListFor(const World& world) {
  if (RenderRegistry::List* l = Find(world)) return *l;
  RenderRegistry::List* free = nullptr;
  for (auto& l : Lists())
    if (l->listed == 0) free = l.get();
  if (!free) free = Lists().emplace_back(std::make_unique<RenderRegistry::List>()).get();
  free->world = &world;
  free->ordered.clear();
  free->added.clear();
  ++free->epoch;
  return *free;
}

const SceneObject* ObjectOf(const Entry& e) {
  return &e.component->object();
}

void Place(RenderRegistry::List& l, const Entry& e) {
  e.slot->index = static_cast<int32_t>(l.ordered.size());
  e.slot->pending = false;
  l.ordered.push_back(e);
}

// The renderer's walk: a stack seeded with the active roots, each object's listed components in
// their order, then its active children pushed in theirs.
void Order(RenderRegistry::List& l) {
  l.scratch.clear();
  for (const Entry& e : l.ordered)
    if (e.listed) l.scratch.push_back(e);
  l.scratch.insert(l.scratch.end(), l.added.begin(), l.added.end());
  l.added.clear();
  std::sort(l.scratch.begin(), l.scratch.end(), [](const Entry& a, const Entry& b) {
    return std::less<const SceneObject*>()(ObjectOf(a), ObjectOf(b));
  });
  for (const Entry& e : l.scratch)
    e.slot->pending = true;  // until placed below
  l.ordered.clear();
  l.walk.clear();
  const World& w = *l.world;
  for (size_t i = 0; i < w.rootCount(); ++i)
    if (w.root(i)->activeInHierarchy()) l.walk.push_back(w.root(i));
  while (!l.walk.empty()) {
    SceneObject* o = l.walk.back();
    l.walk.pop_back();
    auto from = std::lower_bound(
        l.scratch.begin(), l.scratch.end(), o,
        [](const Entry& e, const SceneObject* x) { return std::less<>()(ObjectOf(e), x); });
    auto to = from;
    while (to != l.scratch.end() && ObjectOf(*to) == o)
      ++to;
    for (size_t i = 0; from != to && i < o->componentCount(); ++i) {
      const Component* c = o->component(i);
      for (auto it = from; it != to; ++it)
        if (it->component == c) Place(l, *it);
    }
    for (size_t i = 0; i < o->childCount(); ++i)
      if (o->child(i)->activeInHierarchy()) l.walk.push_back(o->child(i));
  }
  // Only one whose destroy is pending is not met (the object's lookups skip it): it stays listed,
  // at the end, until the destroy takes it off.
  for (const Entry& e : l.scratch)
    if (e.slot->pending) Place(l, e);
  l.hierarchyVersion = w.hierarchyVersion();
}

}  // namespace

void RenderRegistry::Add(Component& component, Kind kind, Slot& slot) {
  List& l = ListFor(component.world());
  if (l.Holds(slot)) {
    if (slot.pending) return;  // already waiting to be placed
    const auto at = static_cast<size_t>(slot.index);
    if (slot.index >= 0 && at < l.ordered.size() && l.ordered[at].component == &component) {
      if (!l.ordered[at].listed) ++l.listed;
      l.ordered[at].listed = true;  // back in its place
      return;
    }
  }
  slot = {&l, static_cast<int32_t>(l.added.size()), l.epoch, true};
  l.added.push_back({&component, &slot, kind, true});
  ++l.listed;
}

void RenderRegistry::Remove(Component& component, Slot& slot) {
  if (!slot.list || !slot.list->Holds(slot)) return;
  List& l = *slot.list;
  const auto at = static_cast<size_t>(slot.index);
  if (slot.pending) {
    if (at >= l.added.size() || l.added[at].component != &component) return;
    l.added[at] = l.added.back();
    l.added[at].slot->index = slot.index;
    l.added.pop_back();
    slot.list = nullptr;
    --l.listed;
    return;
  }
  if (slot.index < 0 || at >= l.ordered.size() || l.ordered[at].component != &component) return;
  if (l.ordered[at].listed) --l.listed;
  l.ordered[at].listed = false;
}

void RenderRegistry::Forget(Component& component, Slot& slot) {
  Remove(component, slot);
  if (!slot.list || !slot.list->Holds(slot) || slot.pending) return;
  const auto at = static_cast<size_t>(slot.index);
  if (slot.index >= 0 && at < slot.list->ordered.size() &&
      slot.list->ordered[at].component == &component)
    slot.list->ordered[at].component = nullptr;
  slot.list = nullptr;
}

std::span<const Entry> RenderRegistry::Of(const World& world) {
  List* l = Find(world);
  if (!l) return {};
  if (!l->added.empty() || l->hierarchyVersion != world.hierarchyVersion()) Order(*l);
  return l->ordered;
}

}  // namespace cs
