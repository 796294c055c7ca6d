#pragma once
// The components the renderer draws or lights the scene with (mesh renderers, trails, particle
// systems, lights), kept in a list per world so that a frame finds them without walking the
// scene or asking each component what it is.
//
// - A component is listed while it is enabled on an object active in the hierarchy: it joins in
//   OnEnabled and leaves in OnDisabled (which also runs when it or its object is destroyed), and
//   its destructor takes it off the list whatever the teardown order.
// - The list is in walk order: the order the renderer always met them in, a depth-first walk
//   from the last root, the children of an object last to first, the components of one object
//   first to last. The draw order of equal depths and the choice of the scene's light rest on
//   it. It is put in that order with one walk of the tree, only on the first read after
//   something joined, left or moved in the tree (World::hierarchyVersion); a read otherwise
//   costs nothing.
// - Process-wide, like the cameras' list: components of every world are listed, each under its
//   own world; a world needs no renderer for its components to be listed. Main thread only.
// - No allocation once the lists have grown to the scene's size.

#include <cstdint>
#include <span>

namespace cs {

class Component;
class World;

class RenderRegistry {
 public:
  enum class Kind : uint8_t { kMesh, kTrail, kParticles, kLight };
  struct Entry {
    Component* component = nullptr;  ///< a MeshRenderer, TrailRenderer, ParticleSystem or Light
    Kind kind = Kind::kMesh;         ///< which of them, so readers cast without asking
  };

  /// Lists `component` (of the type `kind` says) under its world. Twice is harmless.
  static void Add(Component& component, Kind kind);
  /// Takes it off its world's list; harmless when it is not on one.
  static void Remove(Component& component);
  /// The listed components of `world`, in walk order. Valid until the next Add or Remove.
  static std::span<const Entry> Of(const World& world);
};

}  // namespace cs
