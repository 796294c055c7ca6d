#pragma once
// NavigationSystem: moves every navigation agent once per frame, in FramePhase::kPhysics, by the
// scaled frame time (slow motion slows agents; a time scale of 0 freezes them).
//
//   world.AddSystem(std::make_unique<NavigationSystem>());  // before the physics system, so that
//                                                           // bodies see this frame's positions
//
// - Surfaces and agents find it with world.GetSystem<NavigationSystem>() when enabled; without
//   one they log one warning each and stay inert.
// - Each frame: agents that are on no mesh look for one if a mesh was built or went away since
//   their last look, or if they were moved; then each surface steps its own crowd (agents push
//   their settings, Detour moves them, agents write their transforms).
// - It holds plain pointers: surfaces and agents add themselves when enabled and remove
//   themselves when disabled, which the engine guarantees before they are destroyed.
// - A steady-state frame allocates nothing.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace cs {

class NavigationAgent;
class NavigationSurface;

class NavigationSystem final : public WorldSystem {
 public:
  NavigationSystem();

  void OnPhase(World& world, FramePhase phase) override;

  /// Advances every crowd by `dt` game seconds. OnPhase calls it with Time::deltaTime.
  void Step(float dt);

  /// The enabled, built surface whose mesh comes nearest to `point` within the box of
  /// `halfExtents` around it, and the nearest point on it; null when there is none. [Units: m]
  NavigationSurface* FindSurface(const Vec3& point, const Vec3& halfExtents,
                                 Vec3* nearest = nullptr) const;

  const std::vector<NavigationSurface*>& surfaces() const { return surfaces_; }
  const std::vector<NavigationAgent*>& agents() const { return agents_; }
  /// Changes whenever a mesh is built, cleared, enabled or disabled.
  uint32_t meshGeneration() const { return meshGeneration_; }

 private:
  friend class NavigationAgent;
  friend class NavigationSurface;

  void Add(NavigationSurface& surface);
  void Remove(NavigationSurface& surface);
  void Add(NavigationAgent& agent);
  void Remove(NavigationAgent& agent);
  void MeshesChanged() { ++meshGeneration_; }

  std::vector<NavigationSurface*> surfaces_;
  std::vector<NavigationAgent*> agents_;
  uint32_t meshGeneration_ = 0;
};

}  // namespace cs
