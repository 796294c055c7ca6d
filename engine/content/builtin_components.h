#pragma once
// Registers every component type the engine itself provides (renderers, colliders, agents…),
// so that template files can name them. The program calls it once, before the game's own.

namespace cs {

class ComponentRegistry;

void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace cs
