#include "engine/render/light.h"

#include "engine/render/render_registry.h"

namespace cs {

// Never leaves a dangling entry behind, whatever the teardown order.
Light::~Light() {
  RenderRegistry::Remove(*this);
}

void Light::OnEnabled() {
  RenderRegistry::Add(*this, RenderRegistry::Kind::kLight);
}

void Light::OnDisabled() {
  RenderRegistry::Remove(*this);
}

}  // namespace cs
