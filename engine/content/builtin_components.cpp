#include "engine/content/builtin_components.h"

#include "engine/core/component_registry.h"
#include "engine/render/mesh_renderer.h"

namespace cs {

void RegisterEngineComponents(ComponentRegistry& registry) { registry.Register<MeshRenderer>(); }

}  // namespace cs
