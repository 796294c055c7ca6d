#pragma once
// Registers every component type of the game, so that scenes and templates can name them.

namespace cs {
class ComponentRegistry;
}

namespace curveshot {

void RegisterGameComponents(cs::ComponentRegistry& registry);

// One per subsystem folder; RegisterGameComponents calls them all.
void RegisterFlowComponents(cs::ComponentRegistry& registry);
void RegisterShootingComponents(cs::ComponentRegistry& registry);
void RegisterOpponentsComponents(cs::ComponentRegistry& registry);
void RegisterFxComponents(cs::ComponentRegistry& registry);
void RegisterUiComponents(cs::ComponentRegistry& registry);
void RegisterServicesComponents(cs::ComponentRegistry& registry);
void RegisterDevtoolsComponents(cs::ComponentRegistry& registry);

}  // namespace curveshot
