/*
 * Keeps the scene tree consistent while objects are moved, switched on or off and given
 * components. Each object sits as a unique_ptr in one sibling list, its parent's or the world's,
 * with parent_ as the link back up. The code here changes links and flags, then tells World, whose
 * On... calls take the change from there. Once dying_ is set, activity changes and moves are
 * refused.
 */
#include "engine/core/scene_object.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace cs {

SceneObject::SceneObject(World& world, std::string name) : world_(world), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool active) {
  if (dying_ || activeSelf_ == active) return;
  activeSelf_ = active;
  world_.OnActivityChanged(*this);
}

bool SceneObject::destroyRequested() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (o->destroyRequested_) return true;
  return false;
}

size_t SceneObject::siblingIndex() const {
  const auto& siblings = world_.SiblingsOf(const_cast<SceneObject&>(*this));
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return i;
  return 0;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPlacement) {
  if (parent == parent_) return;
  if (dying_) {
    log::Error("SetParent: '{}' is being destroyed and cannot move", Path());
    return;
  }
  // IsDescendantOf starts at the parent, so it is false for the object itself; hence the separate
  // test against this.
  if (parent && (parent == this || parent->IsDescendantOf(*this))) {
    log::Error("SetParent: '{}' cannot become a child of its own descendant '{}'", Path(),
               parent->Path());
    return;
  }
  if (parent && parent->dying_) {
    log::Error("SetParent: '{}' cannot move under '{}', which is being destroyed", Path(),
               parent->Path());
    return;
  }
  // Read while the old parent is still linked: these values are computed through the parent chain.
  const Vec3 worldPosition = transform_.position();
  const Quat worldRotation = transform_.rotation();
  const Vec3 worldScale = transform_.lossyScale();

  auto& from = world_.SiblingsOf(*this);
  auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == this; });
  // self holds the only ownership between the erase and the push_back below; dropping it would
  // delete this object mid-call.
  std::unique_ptr<SceneObject> self = std::move(*it);
  from.erase(it);
  parent_ = parent;
  world_.SiblingsOf(*this).push_back(std::move(self));
  world_.OnParentChanged();

  // Needed even if the local values stay the same: the setters skip unchanged values, yet the
  // cached matrix still reflects the old parent.
  transform_.MarkDirty();
  if (keepWorldPlacement) {
    transform_.SetPositionAndRotation(worldPosition, worldRotation);
    const Vec3 parentScale = parent ? parent->transform_.lossyScale() : Vec3(1);
    // World scale 3 under a parent of scale 2 gives local 1.5. The floor avoids dividing by zero
    // under a flattened parent.
    transform_.SetLocalScale(worldScale / glm::max(parentScale, Vec3(1e-12f)));
  }
  world_.OnActivityChanged(*this);
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
  for (const auto& c : children_)
    if (c->name_ == name && !c->dying_) return c.get();
  return nullptr;
}

SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* o = this;
  while (o && !path.empty()) {
    // "A/B" looks up A here, then B below it; an empty path returns this object.
    const size_t slash = path.find('/');
    o = o->FindChild(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<SceneObject*>(o);
}

std::string SceneObject::Path() const {
  return parent_ ? parent_->Path() + "/" + name_ : name_;
}

bool SceneObject::IsDescendantOf(const SceneObject& ancestor) const {
  for (const SceneObject* o = parent_; o; o = o->parent_)
    if (o == &ancestor) return true;
  return false;
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->object_ = this;
  components_.push_back(std::move(component));
  // The component is already stored, so the returned pointer stays owned even though no hooks will
  // run.
  if (dying_) {
    log::Error("AddComponent: '{}' is being destroyed; the new {} will never run", Path(),
               c->typeName());
    return c;
  }
  world_.OnComponentAdded(*c);
  return c;
}

bool SceneObject::SendMessage(std::string_view method) {
  // By index: a handler may add or destroy components of this object.
  bool handled = false;
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    // OnMessage stands left of the ||, so a handled message still reaches the remaining
    // components.
    if (!c->destroyRequested_ && !c->dying_) handled = c->OnMessage(method) || handled;
  }
  return handled;
}

Component* SceneObject::component(size_t i) const {
  Component* c = components_[i].get();
  return c->destroyRequested_ ? nullptr : c;
}

}  // namespace cs
