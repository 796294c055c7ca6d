/*
 * Reaches the transform and world through the owning object, and reports enabled changes to that
 * world.
 */
#include "engine/core/component.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace cs {

Transform& Component::transform() const {
  return object_->transform();
}

World& Component::world() const {
  return object_->world();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Without an object there is no world to notify, so only the flag changes.
  if (object_) object_->world().OnComponentEnabledChanged(*this);
}

bool Component::destroyRequested() const {
  return destroyRequested_ || (object_ && object_->destroyRequested());
}

}  // namespace cs
