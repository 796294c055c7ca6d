#pragma once
// What a trigger or collision hook is told about the other side of a contact.

#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace cs {

class SceneObject;
class Component;

struct Contact {
  Ref<Component> otherCollider;  ///< the collider touched (null if it has been destroyed since)
  Ref<SceneObject> otherObject;  ///< the object that carries that collider
  Vec3 point{0};                 ///< world position of the contact (collisions only)
  Vec3 normal{0};                ///< world normal pointing towards this object (collisions only)
};

}  // namespace cs
