#include "engine/content/builtin_components.h"

#include "engine/anim/animator.h"
#include "engine/core/component_registry.h"
#include "engine/render/mesh_renderer.h"

namespace cs {

void RegisterEngineComponents(ComponentRegistry& registry) {
  registry.Register<MeshRenderer>();
  registry.Register<Animator>();
}

}  // namespace cs
