/*
 * Keeps the lists of surfaces and agents that have added themselves and drives both from the
 * physics phase. Agents look for a mesh before the crowds step, so one that finds a surface is on
 * it when that surface steps. Adding or removing a surface also advances the mesh generation;
 * adding or removing an agent does not.
 */
#include "engine/nav/navigation_system.h"

#include <algorithm>
#include <limits>

#include "engine/nav/nav_mesh_runtime.h"
#include "engine/nav/navigation_agent.h"
#include "engine/nav/navigation_surface.h"

namespace cs {
namespace {

template <class T>
void EraseOne(std::vector<T*>& list, T* item) {
  // An item that is not in the list changes nothing; the others keep their order.
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

}  // namespace

NavigationSystem::NavigationSystem() {
  // Room for a level's worth of stages and enemies without growing during play.
  surfaces_.reserve(16);
  agents_.reserve(128);
}

void NavigationSystem::OnPhase(World& world, FramePhase phase) {
  if (phase == FramePhase::kPhysics) Step(world.time().deltaTime());
}

void NavigationSystem::Step(float dt) {
  // Index loops: a look-up may move an agent onto a surface, never add or remove list entries.
  for (size_t i = 0; i < agents_.size(); ++i)
    agents_[i]->LookForMeshIfDue();
  for (size_t i = 0; i < surfaces_.size(); ++i)
    surfaces_[i]->StepCrowd(dt);
}

NavigationSurface* NavigationSystem::FindSurface(const Vec3& point, const Vec3& halfExtents,
                                                 Vec3* nearest) const {
  NavigationSurface* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  for (NavigationSurface* s : surfaces_) {
    const NavMeshRuntime* rt = s->runtime();
    Vec3 p;
    if (!rt || !rt->FindNearest(point, halfExtents, p)) continue;
    const float d = glm::distance(p, point);
    // Strictly less: at equal distance the surface added first wins.
    if (d < bestDistance) {
      bestDistance = d;
      best = s;
      // Written only on an improvement, so the caller's value stays untouched when no surface is
      // found.
      if (nearest) *nearest = p;
    }
  }
  return best;
}

void NavigationSystem::Add(NavigationSurface& surface) {
  surfaces_.push_back(&surface);
  MeshesChanged();
}

void NavigationSystem::Remove(NavigationSurface& surface) {
  EraseOne(surfaces_, &surface);
  MeshesChanged();
}

void NavigationSystem::Add(NavigationAgent& agent) {
  agents_.push_back(&agent);
}

void NavigationSystem::Remove(NavigationAgent& agent) {
  EraseOne(agents_, &agent);
}

}  // namespace cs
