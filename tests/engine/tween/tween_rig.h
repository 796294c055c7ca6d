#pragma once
// A world with a tween system and one object, driven at the fixed 60 Hz step.
#include <memory>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"

namespace cs::test {

inline constexpr float kFrame = 1.0f / 60;

struct TweenRig {
  explicit TweenRig(uint64_t seed = 1) : world(seed) {}
  World world;
  TweenSystem& tweens = world.AddSystem(std::make_unique<TweenSystem>());
  SceneObject* object = world.CreateObject("Mover");

  Transform& transform() { return object->transform(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      world.RunFrame(kFrame);
  }
};

/// Counts of a tween's callbacks.
struct Calls {
  int completed = 0;
  int killed = 0;
  int updated = 0;
  template <class Handle>
  Handle Watch(Handle h) {
    h.OnComplete([this] { ++completed; });
    h.OnKill([this] { ++killed; });
    h.OnUpdate([this] { ++updated; });
    return h;
  }
};

/// A component with a colour, as UI images and materials have.
class Swatch : public Component, public ColorTweenTarget {
 public:
  CS_COMPONENT(Swatch)
  Color color{1, 1, 1, 1};
  Color GetTweenColor() const override { return color; }
  void SetTweenColor(const Color& c) override { color = c; }
};

}  // namespace cs::test
