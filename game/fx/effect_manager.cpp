/*
 * Hands out reusable copies of effect templates, grouped in one list per kind. Init fills the
 * lists with inactive copies, PlayEffect activates a free one and may start a timer, and hiding a
 * copy is what returns it to the pool. No separate record of use exists: a copy's own active flag
 * decides whether it is free, so code that deactivates a copy also releases it.
 */
#include "game/fx/effect_manager.h"

#include "engine/content/instantiate.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"

namespace curveshot {
namespace {

constexpr std::string_view kCommands[] = {"HideEffectAll", "RefreshLabels"};

}  // namespace

void EffectManager::DescribeFields(cs::FieldVisitor& v) {
  Singleton::DescribeFields(v);
  Field(v, "_effects", _effects);
}

void EffectManager::DescribeState(cs::FieldVisitor& v) {
  for (auto& [type, copies] : _mapper) {
    // A local copy of the list's length: it reports the size and cannot change it.
    int32_t count = static_cast<int32_t>(copies.size());
    Field(v, std::string(cs::EnumName(type)) + ".copies", count);
  }
}

bool EffectManager::OnMessage(std::string_view method) {
  if (method == "HideEffectAll") {
    HideEffectAll();
    return true;
  }
  if (method == "RefreshLabels") {
    RefreshLabels();
    return true;
  }
  return false;
}

std::span<const std::string_view> EffectManager::commands() const {
  return kCommands;
}

void EffectManager::OnCreated() {
  Singleton::OnCreated();
  Init();
}

std::vector<cs::Ref<cs::SceneObject>>* EffectManager::ListOf(TypeEffect type) {
  for (auto& [kind, copies] : _mapper)
    if (kind == type) return &copies;
  return nullptr;
}

std::span<const cs::Ref<cs::SceneObject>> EffectManager::CopiesOf(TypeEffect type) const {
  for (const auto& [kind, copies] : _mapper)
    if (kind == type) return copies;
  return {};
}

// Appends without clearing, so each further call adds another full set of copies.
void EffectManager::Init() {
  for (const EffectObject& entry : _effects) {
    std::vector<cs::Ref<cs::SceneObject>>* copies = ListOf(entry.Type);
    // The list is made before the checks below, so a kind with a negative CountInit or no template
    // is still known, with an empty list. The pointer is looked up anew for each entry because
    // emplace_back can move the lists in memory.
    if (!copies)
      copies = &_mapper.emplace_back(entry.Type, std::vector<cs::Ref<cs::SceneObject>>{}).second;
    if (entry.CountInit < 0) continue;
    if (!entry.Obj.resolved) {
      cs::log::Error("EffectManager: the {} entry of {} has no template; set its Obj",
                     cs::EnumName(entry.Type), object().Path());
      continue;
    }
    copies->reserve(copies->size() + static_cast<size_t>(entry.CountInit) + 1);
    // The bound is inclusive: a CountInit of 2 makes 3 copies, and 0 still makes one, which
    // PlayEffect needs as a source for duplicates.
    for (int32_t n = 0; n <= entry.CountInit; ++n) {
      cs::SceneObject* copy = cs::Instantiate(world(), *entry.Obj.resolved, &object());
      copies->emplace_back(copy);
      copy->SetActive(false);
    }
  }
}

cs::SceneObject* EffectManager::PlayEffect(TypeEffect type, const cs::Vec3& pos, float time) {
  std::vector<cs::Ref<cs::SceneObject>>* copies = ListOf(type);
  if (!copies) {
    cs::log::Error("EffectManager: '{}' is not in _effects of {}; add an entry for it",
                   cs::EnumName(type), object().Path());
    return nullptr;
  }
  for (const auto& ref : *copies) {
    cs::SceneObject* copy = ref.get();
    // Passes over copies that no longer exist as well as those in use.
    if (!copy || copy->activeSelf()) continue;
    copy->transform().SetPosition(pos);
    copy->SetActive(true);
    if (time != 0) WatingHideEffect(copy, time);
    return copy;
  }
  cs::log::Warn("PLEASE ADD MORE POOL: {}", cs::EnumName(type));
  const cs::SceneObject* first = copies->empty() ? nullptr : (*copies)[0].get();
  if (!first) {
    cs::log::Error(
        "EffectManager: '{}' has no copy to duplicate; give its entry a CountInit of "
        "0 or more",
        cs::EnumName(type));
    return nullptr;
  }
  // Reached when no copy is free. The list's first copy serves as the template, and the duplicate
  // joins the list below, so later calls can reuse it once it is hidden.
  cs::SceneObject* copy = cs::Instantiate(world(), *first, &object());
  copy->transform().SetPosition(pos);
  if (time != 0) WatingHideEffect(copy, time);
  copies->emplace_back(copy);
  return copy;
}

void EffectManager::WatingHideEffect(cs::SceneObject* obj, float time) {
  // The timer holds a Ref instead of the raw pointer and checks it on firing, since the copy may
  // have been destroyed meanwhile.
  cs::Ref<cs::SceneObject> target(obj);
  cs::Tweens(world())
      .DelayedCall(time,
                   [target] {
                     if (cs::SceneObject* o = target.get()) o->SetActive(false);
                   })
      .SetTarget(*this);
}

// An unlisted kind is ignored without a log line, unlike in PlayEffect.
void EffectManager::HideEffectOne(TypeEffect type) {
  if (std::vector<cs::Ref<cs::SceneObject>>* copies = ListOf(type))
    for (const auto& ref : *copies)
      if (cs::SceneObject* copy = ref.get(); copy && copy->activeSelf()) copy->SetActive(false);
}

void EffectManager::HideEffectAll() {
  // An entry per authored line, so a list shared by two entries is gone through twice; hiding
  // twice is harmless.
  for (const EffectObject& entry : _effects)
    if (std::vector<cs::Ref<cs::SceneObject>>* copies = ListOf(entry.Type))
      for (const auto& ref : *copies)
        if (cs::SceneObject* copy = ref.get()) copy->SetActive(false);
}

void EffectManager::RefreshLabels() {
  // Iterates by non-const reference so that the label is written to the stored entry, not to a
  // copy.
  for (EffectObject& entry : _effects)
    entry.Name = std::string(cs::EnumName(entry.Type));
}

}  // namespace curveshot
