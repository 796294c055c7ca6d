#pragma once
// Instantiate: deep copies of object trees, from a template or from a live object.
//
// - Copies names, tags, active flags, local placement, components (enabled flags and every
//   described field) of the whole subtree.
// - References that point inside the copied tree are re-pointed at the copy; references that
//   point outside stay as they are.
// - The copy is assembled inactive and only then given the source's active flag, so creation
//   hooks run once, with every field and reference already in place. Under an inactive parent
//   nothing runs until the parent is activated.
// - A copy of a live, deactivated object is a deactivated object in the same state.

#include "engine/core/math.h"

namespace cs {

class World;
class SceneObject;
class Template;

/// Copies `source` under `parent` (nullptr: a root of `world`), keeping its local placement.
SceneObject* Instantiate(World& world, const SceneObject& source, SceneObject* parent = nullptr);
/// Copies `source` under `parent` and places the copy at a world pose.
SceneObject* Instantiate(World& world, const SceneObject& source, SceneObject* parent,
                         const Vec3& position, const Quat& rotation);
/// Copies a loaded template's root.
SceneObject* Instantiate(World& world, const Template& source, SceneObject* parent = nullptr);
SceneObject* Instantiate(World& world, const Template& source, SceneObject* parent,
                         const Vec3& position, const Quat& rotation);

}  // namespace cs
