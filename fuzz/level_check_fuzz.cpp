// Fuzzes a level as the game and its authoring checks see it: the input is the text of a level
// template, loaded beside the shipped content, checked by the level validator, and each stage
// floor's navigation mesh is built as a stage builds it when it starts.
//
// Templates are held inactive and only engine components take part in a mesh build, so each
// floor is rebuilt in a world of its own from plain objects at the same places (its ancestors'
// placement included) carrying just its meshes and its NavigationSurface settings. The level's
// game components never run here: that needs the whole game (the soak plays it).

#include <string>
#include <vector>

#include "engine/content/template_library.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/nav/navigation_agent.h"
#include "engine/nav/navigation_obstacle.h"
#include "engine/nav/navigation_surface.h"
#include "engine/nav/navigation_system.h"
#include "engine/render/mesh_renderer.h"
#include "fuzz/fuzz_content.h"
#include "game/devtools/level_validator.h"

namespace {

constexpr const char* kInput = "fuzz_level.json";

void CopyPlacement(const cs::SceneObject& from, cs::SceneObject& to) {
  to.transform().SetLocalPosition(from.transform().localPosition());
  to.transform().SetLocalRotation(from.transform().localRotation());
  to.transform().SetLocalScale(from.transform().localScale());
}

// The floor's meshes below `from`, as the geometry gatherer takes them: active objects only,
// and never what an agent or an obstacle carries.
void CopyFloor(cs::World& world, const cs::SceneObject& from, cs::SceneObject& to) {
  if (from.GetComponent<cs::NavigationAgent>() || from.GetComponent<cs::NavigationObstacle>())
    return;
  if (const auto* renderer = from.GetComponent<cs::MeshRenderer>())
    to.AddComponent<cs::MeshRenderer>()->mesh = renderer->mesh;
  for (size_t i = 0; i < from.childCount(); ++i) {
    const cs::SceneObject& child = *from.child(i);
    if (!child.activeSelf()) continue;
    cs::SceneObject* copy = world.CreateObject(child.name(), &to);
    CopyPlacement(child, *copy);
    CopyFloor(world, child, *copy);
  }
}

// Plain objects for the chain from the level's root down to `floor`; returns the floor's copy.
cs::SceneObject* CopyChain(cs::World& world, const cs::SceneObject& root,
                           const cs::SceneObject& floor) {
  std::vector<const cs::SceneObject*> chain;
  for (const cs::SceneObject* o = &floor; o; o = o == &root ? nullptr : o->parent())
    chain.insert(chain.begin(), o);
  cs::SceneObject* parent = nullptr;
  for (const cs::SceneObject* o : chain) {
    parent = world.CreateObject(o->name(), parent);
    CopyPlacement(*o, *parent);
  }
  return parent;
}

void BuildFloor(const cs::SceneObject& root, const cs::NavigationSurface& surface) {
  cs::World world;
  world.AddSystem(std::make_unique<cs::NavigationSystem>());
  cs::SceneObject* copy = CopyChain(world, root, surface.object());
  world.root(0)->SetActive(false);  // assembled first, then woken up once, like a copy
  CopyFloor(world, surface.object(), *copy);
  auto* built = copy->AddComponent<cs::NavigationSurface>();
  built->agentRadius = surface.agentRadius;
  built->agentHeight = surface.agentHeight;
  built->maxClimb = surface.maxClimb;
  built->maxSlope = surface.maxSlope;
  built->cellSize = surface.cellSize;
  built->cellHeight = surface.cellHeight;
  built->maxAgents = surface.maxAgents;
  world.root(0)->SetActive(true);
  built->BuildNavMesh();
  world.DestroyAll();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  cs::fuzz::QuietLogs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cs::fuzz::FuzzContent& content = cs::fuzz::FuzzContent::Get();
  content.Write(kInput, cs::fuzz::AsText(data, size));
  cs::TemplateLibrary library(content.registry(), content.dir());
  std::vector<std::string> errors;
  const cs::Template* level = library.Load(kInput, errors);
  if (!level) return 0;
  if (level->isScene()) return 0;  // a scene is not a level; the template target covers it
  const cs::SceneObject& root = level->root();
  for (const std::string& problem : curveshot::ValidateLevel(root, kInput))
    if (problem.rfind(std::string(kInput) + ": ", 0) != 0)
      cs::fuzz::Fail("a problem that names no file: " + problem);
  std::vector<cs::NavigationSurface*> floors;
  root.GetComponentsInChildren(floors, true);
  for (const cs::NavigationSurface* floor : floors)
    BuildFloor(root, *floor);
  return 0;
}
