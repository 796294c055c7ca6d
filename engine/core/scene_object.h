#pragma once
// Scene objects: named, tagged nodes of the scene tree that carry a transform and components.
//
// - A parent owns its children; the world owns the roots. Everything else holds `Ref`s.
// - Active in hierarchy = active self and every ancestor active. Changing it runs the
//   enable/disable hooks of the subtree at once, parent first.
// - Destroy (deferred to the end of the frame) and DestroyNow live on `World`; a destroyed
//   object reads as null through its `Ref`s.
// - Component lookups skip components whose destroy was requested.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/transform.h"

namespace cs {

class World;

class SceneObject : public HandleTarget {
 public:
  static constexpr std::string_view kTypeName = "SceneObject";
  ~SceneObject() override;

  World& world() const { return world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  /// Exact, case-sensitive text; "" when untagged.
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Runs OnCreated/OnEnabled or OnDisabled of the subtree when its activity changes.
  void SetActive(bool active);

  /// Objects that survive a scene load (only meaningful on roots).
  bool persistent() const { return persistent_; }
  void SetPersistent(bool persistent) { persistent_ = persistent; }

  /// True from the moment Destroy or DestroyNow was asked for this object or an ancestor.
  bool destroyRequested() const;

  // ---- Hierarchy ------------------------------------------------------------------------
  SceneObject* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  SceneObject* child(size_t i) const { return children_[i].get(); }
  /// Position among the siblings (or among the roots).
  size_t siblingIndex() const;
  /// Moves this object under `parent` (nullptr: a root), as its last child. With
  /// `keepWorldPlacement` the world pose stays, otherwise the local one does. Refuses (with an
  /// error line) to make an object its own ancestor or to move a destroyed object.
  void SetParent(SceneObject* parent, bool keepWorldPlacement = true);
  /// The first child with this name, or nullptr.
  SceneObject* FindChild(std::string_view name) const;
  /// A descendant by a "/"-separated path of names relative to this object, or nullptr.
  SceneObject* Find(std::string_view path) const;
  /// "Root/Child/Grandchild".
  std::string Path() const;
  bool IsDescendantOf(const SceneObject& ancestor) const;

  /// Calls `method` by name on every live component of this object (Component::OnMessage).
  /// Returns true if at least one had it.
  bool SendMessage(std::string_view method);

  // ---- Components -------------------------------------------------------------------------
  /// Adds a default-constructed T; runs its hooks at once if the object is active.
  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(std::make_unique<T>()));
  }
  Component* AddComponent(std::unique_ptr<Component> component);

  size_t componentCount() const { return components_.size(); }
  /// Component i, or nullptr if it is being destroyed.
  Component* component(size_t i) const;

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (!c->destroyRequested_)
        if (T* t = As<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
      if (!c->destroyRequested_)
        if (T* t = As<T>(c.get())) out.push_back(t);
  }
  /// Depth first, this object first. Inactive objects are skipped unless `includeInactive`.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : children_)
      if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  /// Appends every T of the subtree, depth first, in child order.
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents(out);
    for (const auto& child : children_)
      child->GetComponentsInChildren(out, includeInactive);
  }
  /// This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }

 private:
  friend class World;
  SceneObject(World& world, std::string name);

  // A final class has no subclasses, so comparing the exact type answers what a dynamic_cast
  // would, for a fraction of its cost (the UI looks up its components on every frame).
  template <class T>
  static T* As(Component* c) {
    if constexpr (std::is_final_v<T>)
      return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    else
      return dynamic_cast<T*>(c);
  }

  World& world_;
  Transform transform_{*this};
  std::string name_;
  std::string tag_;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool persistent_ = false;
  bool destroyRequested_ = false;
  bool dying_ = false;  // destroy hooks are running or done
  bool hasDeadComponents_ = false;
};

}  // namespace cs
