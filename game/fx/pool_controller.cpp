/*
 * Keeps a list of template copies per entry and reuses the inactive ones. OnCreated fills the
 * lists and builds _mapper, through which EntryOf resolves a kind to its entry; hand-out and
 * HidePool depend on that map, so they find nothing before creation. A copy's own active flag is
 * the only record of use, and hand-out, hiding and the state counters all work from it.
 */
#include "game/fx/pool_controller.h"

#include <utility>

#include "engine/content/instantiate.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace curveshot {
namespace {

constexpr std::string_view kCommands[] = {"HideAllPool", "RefreshLabels"};

// Destroyed copies are not counted here but stay in the list, so `.copies` can exceed the number
// that still exist.
int32_t CopiesInUse(const PoolObject& entry) {
  int32_t n = 0;
  for (const auto& copy : entry.lstObjectWasPool)
    if (const cs::SceneObject* o = copy.get(); o && o->activeSelf()) ++n;
  return n;
}

}  // namespace

// Sharing lstObjectWasPool would let two entries hand out the same objects, so the new entry
// starts with an empty list.
PoolObject PoolObject::instance(const PoolObject& _pool) {
  PoolObject copy;
  copy.typePool = _pool.typePool;
  copy.initCreate = _pool.initCreate;
  copy.objectPool = _pool.objectPool;
  return copy;
}

void PoolController::DescribeFields(cs::FieldVisitor& v) {
  Singleton::DescribeFields(v);
  Field(v, "_poolObjects", _poolObjects);
}

void PoolController::DescribeState(cs::FieldVisitor& v) {
  // How far each kind's list has grown; built for the dump and the inspector, never in play.
  for (PoolObject& entry : _poolObjects) {
    const std::string base = std::string(cs::EnumName(entry.typePool));
    int32_t copies = static_cast<int32_t>(entry.lstObjectWasPool.size());
    int32_t inUse = CopiesInUse(entry);
    Field(v, base + ".copies", copies);
    Field(v, base + ".inUse", inUse);
  }
}

bool PoolController::OnMessage(std::string_view method) {
  if (method == "HideAllPool") {
    HideAllPool();
    return true;
  }
  if (method == "RefreshLabels") {
    RefreshLabels();
    return true;
  }
  return false;
}

std::span<const std::string_view> PoolController::commands() const {
  return kCommands;
}

void PoolController::OnCreated() {
  Singleton::OnCreated();
  for (size_t i = 0; i < _poolObjects.size(); ++i) {
    PoolObject& entry = _poolObjects[i];
    for (int32_t n = 0; n < entry.initCreate; ++n) {
      cs::SceneObject* copy = MakeCopy(entry);
      // A missing template would fail for each remaining copy too; stopping logs one error instead
      // of, say, five.
      if (!copy) break;
      copy->SetActive(false);
    }
    // The kind is mapped even when no copy could be made. An index is stored, so removing or
    // reordering entries afterwards would point the map at the wrong one.
    if (!EntryOf(entry.typePool)) _mapper.emplace_back(entry.typePool, i);
  }
}

// The pointer leads into _poolObjects and is good only until that vector is resized.
PoolObject* PoolController::EntryOf(TypePool type) {
  for (const auto& [kind, index] : _mapper)
    if (kind == type) return &_poolObjects[index];
  return nullptr;
}

cs::SceneObject* PoolController::MakeCopy(PoolObject& entry) {
  if (!entry.objectPool.resolved) {
    cs::log::Error("PoolController: the {} entry of {} has no template; set its objectPool",
                   cs::EnumName(entry.typePool), object().Path());
    return nullptr;
  }
  cs::SceneObject* copy = cs::Instantiate(world(), *entry.objectPool.resolved, &object(),
                                          cs::Vec3(0), cs::Quat(1, 0, 0, 0));
  // Recording the copy here makes it visible to later reuse and hiding, whichever caller asked for
  // it.
  entry.lstObjectWasPool.emplace_back(copy);
  return copy;
}

cs::SceneObject* PoolController::GetObjectByType(TypePool _typePool, const cs::Vec3& pos,
                                                 const cs::Quat& quater) {
  return GetObjectByTypePrivate(_typePool, pos, quater, false);
}

cs::SceneObject* PoolController::GetObjectByTypePrivate(TypePool typePool, const cs::Vec3& pos,
                                                        const cs::Quat& quater, bool init) {
  PoolObject* entry = EntryOf(typePool);
  if (!entry) {
    cs::log::Error("PoolController: no entry serves '{}'; add one to _poolObjects of {}",
                   cs::EnumName(typePool), object().Path());
    return nullptr;
  }
  if (!init) {
    for (const auto& ref : entry->lstObjectWasPool) {
      cs::SceneObject* copy = ref.get();
      if (!copy || copy->activeSelf()) continue;
      // Placed while still inactive, so the copy is never active at the spot where it was last
      // used.
      copy->transform().SetPositionAndRotation(pos, quater);
      copy->SetActive(true);
      return copy;
    }
  }
  // With five copies all in use, the sixth request lands here and leaves six in the list.
  cs::SceneObject* copy = MakeCopy(*entry);
  if (!copy) return nullptr;
  copy->transform().SetPositionAndRotation(pos, quater);
  copy->SetActive(true);
  // Logged for a copy forced by `init` as well as for a pool that ran dry.
  cs::log::Warn("INIT POOL INSTACE = {}", cs::EnumName(typePool));
  return copy;
}

void PoolController::HidePool(TypePool typePool) {
  PoolObject* entry = EntryOf(typePool);
  if (!entry) return;
  for (const auto& ref : entry->lstObjectWasPool)
    if (cs::SceneObject* copy = ref.get()) copy->SetActive(false);
}

// Walks the entries rather than _mapper, so copies of a later entry with a repeated kind are
// hidden too; HidePool reaches only the serving entry's.
void PoolController::HideAllPool() {
  for (PoolObject& entry : _poolObjects)
    for (const auto& ref : entry.lstObjectWasPool)
      if (cs::SceneObject* copy = ref.get()) copy->SetActive(false);
}

void PoolController::RefreshLabels() {
  for (PoolObject& entry : _poolObjects)
    entry.name = std::string(cs::EnumName(entry.typePool));
}

}  // namespace curveshot
