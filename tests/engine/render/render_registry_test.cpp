// The render list: exactly the enabled renderers and lights of a world, in the order a walk of
// the tree meets them, kept up as things are enabled, disabled, moved and destroyed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_registry.h"
#include "engine/render/trail_renderer.h"

namespace cs {
namespace {

// The walk the list must match, written out the plain way: the last root first, an object's
// components first to last, then its children last to first; inactive subtrees skipped.
void Walk(const SceneObject& o, std::vector<const Component*>& out) {
  if (!o.activeInHierarchy()) return;
  for (size_t i = 0; i < o.componentCount(); ++i) {
    const Component* c = o.component(i);
    const bool drawn = dynamic_cast<const Renderer*>(c) || dynamic_cast<const Light*>(c);
    if (c && drawn && c->isActiveAndEnabled()) out.push_back(c);
  }
  for (size_t i = o.childCount(); i-- > 0;)
    Walk(*o.child(i), out);
}

std::vector<const Component*> Expected(const World& world) {
  std::vector<const Component*> out;
  for (size_t i = world.rootCount(); i-- > 0;)
    Walk(*world.root(i), out);
  return out;
}

std::vector<const Component*> Listed(const World& world) {
  std::vector<const Component*> out;
  for (const RenderRegistry::Entry& e : RenderRegistry::Of(world))
    if (e.listed) out.push_back(e.component);
  return out;
}

// "Stage/Floor:MeshRenderer", the type as the list's kind says it.
std::vector<std::string> ListedNames(const World& world) {
  std::vector<std::string> out;
  for (const RenderRegistry::Entry& e : RenderRegistry::Of(world)) {
    if (!e.listed) continue;
    const char* kinds[] = {"MeshRenderer", "TrailRenderer", "ParticleSystem", "Light"};
    out.push_back(e.component->object().Path() + ":" + kinds[static_cast<int>(e.kind)]);
  }
  return out;
}

// The same, the type as the component says it.
std::vector<std::string> Names(const std::vector<const Component*>& list) {
  std::vector<std::string> out;
  for (const Component* c : list)
    out.push_back(c->object().Path() + ":" + std::string(c->typeName()));
  return out;
}

MeshRenderer* AddBox(World& world, SceneObject* parent, const char* name) {
  SceneObject* o = world.CreateObject(name, parent);
  auto* r = o->AddComponent<MeshRenderer>();
  r->mesh.name = "box";
  return r;
}

struct Stage {
  World world;
  SceneObject* stage = world.CreateObject("Stage");
  MeshRenderer* floor = AddBox(world, stage, "Floor");
  MeshRenderer* wall = AddBox(world, stage, "Wall");
  SceneObject* disc = world.CreateObject("Disc");
  MeshRenderer* discMesh = disc->AddComponent<MeshRenderer>();
  TrailRenderer* trail = disc->AddComponent<TrailRenderer>();
  SceneObject* sparks = world.CreateObject("Sparks", disc);
  ParticleSystem* particles = sparks->AddComponent<ParticleSystem>();
  Light* sun = world.CreateObject("Sun")->AddComponent<Light>();
  SceneObject* hidden = world.CreateObject("Hidden");

  Stage() { hidden->SetActive(false); }
};

TEST(RenderRegistry, ListsTheEnabledRenderersAndLightsInWalkOrderThroughEveryChange) {
  struct Case {
    const char* change;
    void (*apply)(Stage&);
  };
  const Case cases[] = {
      {"as built", [](Stage&) {}},
      {"a renderer disabled", [](Stage& s) { s.wall->SetEnabled(false); }},
      {"the renderer enabled again", [](Stage& s) { s.wall->SetEnabled(true); }},
      {"an object deactivated", [](Stage& s) { s.disc->SetActive(false); }},
      {"the object activated again", [](Stage& s) { s.disc->SetActive(true); }},
      {"moved under an inactive parent", [](Stage& s) { s.disc->SetParent(s.hidden); }},
      {"moved back to the roots, now the last", [](Stage& s) { s.disc->SetParent(nullptr); }},
      {"moved under an active parent, staying active",
       [](Stage& s) { s.sparks->SetParent(s.stage); }},
      {"a light added to an object that has a renderer",
       [](Stage& s) { s.floor->object().AddComponent<Light>(); }},
      {"a new object with a renderer", [](Stage& s) { AddBox(s.world, s.stage, "Crate"); }},
      {"a renderer disabled, then a new one made",
       [](Stage& s) {
         s.floor->SetEnabled(false);
         AddBox(s.world, nullptr, "Barrel");
       }},
      {"the first enabled again after that", [](Stage& s) { s.floor->SetEnabled(true); }},
      {"disabled and enabled again between two reads",
       [](Stage& s) {
         s.discMesh->SetEnabled(false);
         s.discMesh->SetEnabled(true);
       }},
      {"destroyed at once", [](Stage& s) { s.world.DestroyNow(&s.wall->object()); }},
      {"a component destroyed at once", [](Stage& s) { s.world.DestroyNow(s.trail); }},
      {"destroyed at the end of a frame",
       [](Stage& s) {
         s.world.Destroy(s.stage);
         s.world.RunFrame(1.0f / 60);
       }},
  };
  Stage s;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    c.apply(s);
    EXPECT_EQ(ListedNames(s.world), Names(Expected(s.world)));
  }
  // What is left after the destroys: the disc's mesh, the barrel and the sun.
  EXPECT_EQ(ListedNames(s.world).size(), 3u);
}

TEST(RenderRegistry, KeepsEachWorldApartAndForgetsAWorldThatIsGone) {
  World first;
  MeshRenderer* a = AddBox(first, nullptr, "A");
  {
    World second;
    AddBox(second, nullptr, "B");
    AddBox(second, nullptr, "C");
    EXPECT_EQ(Listed(first), (std::vector<const Component*>{a}));
    EXPECT_EQ(Listed(second).size(), 2u);
  }
  World third;  // may take the gone world's address
  EXPECT_TRUE(Listed(third).empty());
  EXPECT_EQ(Listed(first), (std::vector<const Component*>{a}));
}

}  // namespace
}  // namespace cs
