#pragma once
// The components the renderer draws or lights the scene with (mesh renderers, trails, particle
// systems, lights), kept in a list per world so that a frame finds them without walking the
// scene or asking each component what it is.
//
// - A component is listed while it is enabled on an object active in the hierarchy: it joins in
//   OnEnabled and leaves in OnDisabled (which also runs when it or its object is destroyed); its
//   destructor forgets it whatever the teardown order. Each listed type keeps a Slot for it.
// - The list is in walk order: the order the renderer always met them in, a depth-first walk
//   from the last root, the children of an object last to first, the components of one object
//   first to last. The draw order of equal depths and the choice of the scene's light rest on
//   it.
// - Keeping that order costs one walk of the tree, on the first read after a component joined
//   for the first time or an object moved (World::hierarchyVersion). One that leaves keeps its
//   place, marked not listed, so that joining again (an aim dot shown and hidden, a pooled
//   effect) costs nothing; a walk drops those places.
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
  struct List;
  /// Where a component stands in its world's list; only the registry reads or writes it.
  struct Slot {
    List* list = nullptr;
    int32_t index = -1;
    uint32_t epoch = 0;
    bool pending = false;  // joined since the list was last put in order
  };
  struct Entry {
    Component* component = nullptr;  ///< a MeshRenderer, TrailRenderer, ParticleSystem or Light
    Slot* slot = nullptr;
    Kind kind = Kind::kMesh;  ///< which of them, so readers cast without asking
    bool listed = false;      ///< false: it left (or is gone); skip the entry
  };

  /// Lists `component` (of the type `kind` says) under its world. Twice is harmless.
  static void Add(Component& component, Kind kind, Slot& slot);
  /// Takes it off the list, keeping its place for a quick return; harmless when not listed.
  static void Remove(Component& component, Slot& slot);
  /// Removes it for good (its destructor).
  static void Forget(Component& component, Slot& slot);
  /// The entries of `world` in walk order: those with `listed` set are exactly its listed
  /// components. Valid until the next Add, Remove or read.
  static std::span<const Entry> Of(const World& world);
};

}  // namespace cs
