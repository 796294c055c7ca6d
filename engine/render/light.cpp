#include "engine/render/light.h"

namespace cs {

// Never leaves a dangling entry behind, whatever the teardown order.
Light::~Light() {
  RenderRegistry::Forget(*this, listSlot_);
}

void Light::OnEnabled() {
  RenderRegistry::Add(*this, RenderRegistry::Kind::kLight, listSlot_);
}

void Light::OnDisabled() {
  RenderRegistry::Remove(*this, listSlot_);
}

}  // namespace cs
