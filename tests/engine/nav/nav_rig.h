#pragma once
// A world with a navigation system, floors, obstacles and agents, driven at the fixed 60 Hz step.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/nav/navigation_agent.h"
#include "engine/nav/navigation_obstacle.h"
#include "engine/nav/navigation_surface.h"
#include "engine/nav/navigation_system.h"
#include "engine/render/mesh_renderer.h"

namespace cs::test {

inline constexpr float kFrame = 1.0f / 60;

/// An axis-aligned world box (half sizes), for "did it ever enter" checks.
struct Box {
  Vec3 center, extents;
  bool Contains(const Vec3& p) const {
    const Vec3 d = glm::abs(p - center);
    return d.x < extents.x && d.y < extents.y && d.z < extents.z;
  }
};

struct NavRig {
  World world;
  NavigationSystem& nav = world.AddSystem(std::make_unique<NavigationSystem>());

  static MeshRenderer* AddMesh(SceneObject* o, const char* mesh) {
    auto r = std::make_unique<MeshRenderer>();
    r->mesh.name = mesh;
    return static_cast<MeshRenderer*>(o->AddComponent(std::move(r)));
  }
  /// A flat floor of `sizeX` × `sizeZ` metres centred on `center`, with a surface on it.
  NavigationSurface* Floor(const std::string& name, const Vec3& center, float sizeX, float sizeZ,
                           SceneObject* parent = nullptr) {
    SceneObject* o = world.CreateObject(name, parent);
    o->transform().SetPosition(center);
    o->transform().SetLocalScale({sizeX / 10, 1, sizeZ / 10});
    AddMesh(o, "plane");
    return o->AddComponent<NavigationSurface>();
  }
  /// A box standing on y = 0 (its base there), carrying an obstacle unless `obstacle` is false.
  SceneObject* Block(const std::string& name, const Vec3& footCenter, const Vec3& size,
                     bool obstacle = true, SceneObject* parent = nullptr) {
    SceneObject* o = world.CreateObject(name, parent);
    o->transform().SetPosition(footCenter + Vec3(0, size.y / 2, 0));
    o->transform().SetLocalScale(size);
    AddMesh(o, "box");
    if (obstacle) o->AddComponent<NavigationObstacle>();
    return o;
  }
  NavigationAgent* Agent(const std::string& name, const Vec3& at, SceneObject* parent = nullptr) {
    SceneObject* o = world.CreateObject(name, parent);
    o->transform().SetPosition(at);
    return o->AddComponent<NavigationAgent>();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      world.RunFrame(kFrame);
  }
  /// Runs frames until `done` holds (checked after each) or `maxFrames` ran; `each` sees every
  /// frame. Returns the frames run, or -1 when `done` never held.
  int RunUntil(const std::function<bool()>& done, int maxFrames,
               const std::function<void()>& each = {}) {
    for (int i = 1; i <= maxFrames; ++i) {
      world.RunFrame(kFrame);
      if (each) each();
      if (done()) return i;
    }
    return -1;
  }
};

/// Lines of exactly `level` that contain `text`.
inline int CountLines(const LogCapture& capture, LogLevel level, std::string_view text) {
  int n = 0;
  for (const LogLine& line : capture.lines())
    n += line.level == level && line.message.find(text) != std::string::npos;
  return n;
}

inline Vec3 PositionOf(const Component* c) {
  return c->object().transform().position();
}
inline float FlatDistance(const Vec3& a, const Vec3& b) {
  return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

}  // namespace cs::test
