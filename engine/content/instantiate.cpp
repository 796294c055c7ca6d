/*
 * Deep-copies object trees in two passes. CopyTree first creates the objects and components of the
 * copy and records original-to-copy pairs in a map; CopyFields then copies the described field
 * values and uses that map to turn references within the tree towards the copy. Copy runs both
 * passes for the Instantiate overloads, with the root kept inactive until the fields and the
 * optional pose are in place.
 */
#include "engine/content/instantiate.h"

#include <unordered_map>
#include <vector>

#include "engine/content/template_library.h"
#include "engine/core/field_json.h"
#include "engine/core/world.h"

namespace cs {
namespace {

using CopyMap = std::unordered_map<const HandleTarget*, HandleTarget*>;
using ComponentPairs = std::vector<std::pair<Component*, Component*>>;

// Recurses depth first, so children keep their order. Only the top call has isRoot set: the one
// inactive root keeps the whole copy asleep, so the descendants can take their real active flags
// at once.
SceneObject* CopyTree(World& world, const SceneObject& src, SceneObject* parent, CopyMap& map,
                      ComponentPairs& components, bool isRoot) {
  SceneObject* o = world.CreateObject(src.name(), parent);
  // The copy is assembled under an inactive root, so no hook sees it half-built.
  if (isRoot) o->SetActive(false);
  o->SetTag(src.tag());
  Transform& t = o->transform();
  t.SetLocalPosition(src.transform().localPosition());
  t.SetLocalRotation(src.transform().localRotation());
  t.SetLocalScale(src.transform().localScale());
  map[&src] = o;
  for (size_t i = 0; i < src.componentCount(); ++i) {
    Component* c = src.component(i);
    if (!c) continue;
    std::unique_ptr<Component> fresh = c->NewOfSameType();
    fresh->SetEnabled(c->enabled());
    Component* added = o->AddComponent(std::move(fresh));
    map[c] = added;
    components.emplace_back(c, added);
  }
  for (size_t i = 0; i < src.childCount(); ++i) {
    const SceneObject& child = *src.child(i);
    // An object waiting for destruction is left out with its subtree. It gets no map entry either,
    // so a reference to it from the copied part still points at the original.
    if (child.destroyRequested()) continue;
    SceneObject* copy = CopyTree(world, child, o, map, components, false);
    copy->SetActive(child.activeSelf());
  }
  return o;
}

void CopyValue(const FieldRef& from, const FieldRef& to, const CopyMap& map) {
  switch (from.kind) {
    case FieldKind::kBool:
      to.as<bool>() = from.as<bool>();
      return;
    case FieldKind::kInt:
    case FieldKind::kEnum:
      to.as<int32_t>() = from.as<int32_t>();
      return;
    case FieldKind::kFloat:
      to.as<float>() = from.as<float>();
      return;
    case FieldKind::kString:
      to.as<std::string>() = from.as<std::string>();
      return;
    case FieldKind::kVec2:
      to.as<Vec2>() = from.as<Vec2>();
      return;
    case FieldKind::kVec3:
      to.as<Vec3>() = from.as<Vec3>();
      return;
    case FieldKind::kVec4:
      to.as<Vec4>() = from.as<Vec4>();
      return;
    case FieldKind::kColor:
      to.as<Color>() = from.as<Color>();
      return;
    case FieldKind::kQuat:
      to.as<Quat>() = from.as<Quat>();
      return;
    case FieldKind::kTemplate:
      to.as<TemplateRef>() = from.as<TemplateRef>();
      return;
    case FieldKind::kAsset:
      to.as<AssetName>() = from.as<AssetName>();
      return;
    case FieldKind::kObjectRef:
    case FieldKind::kComponentRef: {
      // If a root's field refers to its child, the map holds that child and the copied field gets
      // the child's copy; a target outside the tree is not in the map and is kept. A null target
      // is not in the map either, so an empty reference stays empty.
      HandleTarget* target = from.as<RefBase>().target();
      auto it = map.find(target);
      to.as<RefBase>().Reset(it != map.end() ? it->second : target);
      return;
    }
    case FieldKind::kArray: {
      const size_t n = from.array->size(from.data);
      // Resized before any element is taken, because resizing may move the elements. A target with
      // 1 element and a source with 3 gives 3, all overwritten by the loop.
      to.array->resize(to.data, n);
      for (size_t i = 0; i < n; ++i)
        CopyValue(from.array->element(from.data, i), to.array->element(to.data, i), map);
      return;
    }
    case FieldKind::kRecord: {
      FieldCollector source, target;
      from.describe(from.data, source);
      to.describe(to.data, target);
      for (size_t i = 0; i < source.entries.size() && i < target.entries.size(); ++i)
        CopyValue(source.entries[i].field, target.entries[i].field, map);
      return;
    }
  }
}

void CopyFields(Component& from, Component& to, const CopyMap& map) {
  FieldCollector source, target;
  from.DescribeFields(source);
  to.DescribeFields(target);
  // Same type, so the same description: fields pair up by position.
  for (size_t i = 0; i < source.entries.size() && i < target.entries.size(); ++i)
    CopyValue(source.entries[i].field, target.entries[i].field, map);
}

// `pose` (position, rotation) places the copy in world space before it wakes up.
SceneObject* Copy(World& world, const SceneObject& source, SceneObject* parent,
                  const std::pair<Vec3, Quat>* pose) {
  CopyMap map;
  ComponentPairs components;
  SceneObject* root = CopyTree(world, source, parent, map, components, true);
  // Runs only after the whole tree exists: a field of the first object may refer to the last one,
  // whose copy was not in the map while the tree was being built.
  for (auto& [from, to] : components)
    CopyFields(*from, *to, map);
  if (pose) root->transform().SetPositionAndRotation(pose->first, pose->second);
  // The source's own flag decides, so an active object copied out of an inactive parent becomes
  // active under an active one.
  root->SetActive(source.activeSelf());
  return root;
}

}  // namespace

SceneObject* Instantiate(World& world, const SceneObject& source, SceneObject* parent) {
  return Copy(world, source, parent, nullptr);
}

SceneObject* Instantiate(World& world, const SceneObject& source, SceneObject* parent,
                         const Vec3& position, const Quat& rotation) {
  const std::pair<Vec3, Quat> pose{position, rotation};
  return Copy(world, source, parent, &pose);
}

SceneObject* Instantiate(World& world, const Template& source, SceneObject* parent) {
  return Copy(world, source.root(), parent, nullptr);
}

SceneObject* Instantiate(World& world, const Template& source, SceneObject* parent,
                         const Vec3& position, const Quat& rotation) {
  const std::pair<Vec3, Quat> pose{position, rotation};
  return Copy(world, source.root(), parent, &pose);
}

}  // namespace cs
