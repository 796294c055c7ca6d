#include "engine/render/render_registry.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace cs {
namespace {

struct WorldList {
  const World* world = nullptr;
  std::vector<RenderRegistry::Entry> members;  // in no particular order
  std::vector<RenderRegistry::Entry> ordered;  // members in walk order, when !dirty
  std::vector<SceneObject*> walk;
  uint64_t hierarchyVersion = 0;
  bool dirty = true;

  WorldList() {
    members.reserve(512);
    ordered.reserve(512);
    walk.reserve(512);
  }
};

// One per world that lists something now. An empty list may be taken over by another world
// (a gone world's teardown has emptied its list), so tests that make thousands of worlds keep a
// handful of lists.
std::vector<std::unique_ptr<WorldList>>& Lists() {
  static std::vector<std::unique_ptr<WorldList>> lists;
  return lists;
}

WorldList* Find(const World& world) {
  for (auto& l : Lists())
    if (l->world == &world) return l.get();
  return nullptr;
}

const SceneObject* ObjectOf(const RenderRegistry::Entry& e) {
  return &e.component->object();
}

bool ByObject(const RenderRegistry::Entry& a, const RenderRegistry::Entry& b) {
  return std::less<const SceneObject*>()(ObjectOf(a), ObjectOf(b));
}

// The renderer's walk: a stack seeded with the active roots, each object's components in their
// order, then its active children pushed in theirs.
void Order(WorldList& l) {
  std::sort(l.members.begin(), l.members.end(), ByObject);
  l.ordered.clear();
  l.walk.clear();
  const World& w = *l.world;
  for (size_t i = 0; i < w.rootCount(); ++i)
    if (w.root(i)->activeInHierarchy()) l.walk.push_back(w.root(i));
  while (!l.walk.empty()) {
    SceneObject* o = l.walk.back();
    l.walk.pop_back();
    const auto from = std::lower_bound(
        l.members.begin(), l.members.end(), o,
        [](const auto& e, const SceneObject* x) { return std::less<>()(ObjectOf(e), x); });
    auto to = from;
    while (to != l.members.end() && ObjectOf(*to) == o)
      ++to;
    if (from != to) {
      for (size_t i = 0; i < o->componentCount(); ++i) {
        const Component* c = o->component(i);  // null while its destroy is pending
        auto it = std::find_if(from, to, [c](const auto& e) { return e.component == c; });
        if (c && it != to) l.ordered.push_back(*it);
      }
    }
    for (size_t i = 0; i < o->childCount(); ++i)
      if (o->child(i)->activeInHierarchy()) l.walk.push_back(o->child(i));
  }
  l.hierarchyVersion = w.hierarchyVersion();
  l.dirty = false;
}

}  // namespace

void RenderRegistry::Add(Component& component, Kind kind) {
  const World& world = component.world();
  WorldList* l = Find(world);
  if (!l) {
    for (auto& free : Lists())
      if (free->members.empty()) l = free.get();
    if (!l) l = Lists().emplace_back(std::make_unique<WorldList>()).get();
    l->world = &world;
    l->dirty = true;
  }
  for (const Entry& e : l->members)
    if (e.component == &component) return;
  l->members.push_back({&component, kind});
  l->dirty = true;
}

void RenderRegistry::Remove(Component& component) {
  // NOTE: by address alone: from a destructor the component's object may be half gone.
  for (auto& l : Lists()) {
    for (size_t i = l->members.size(); i-- > 0;) {
      if (l->members[i].component != &component) continue;
      l->members[i] = l->members.back();
      l->members.pop_back();
      l->dirty = true;
      return;
    }
  }
}

std::span<const RenderRegistry::Entry> RenderRegistry::Of(const World& world) {
  WorldList* l = Find(world);
  if (!l) return {};
  if (l->dirty || l->hierarchyVersion != world.hierarchyVersion()) Order(*l);
  return l->ordered;
}

}  // namespace cs
