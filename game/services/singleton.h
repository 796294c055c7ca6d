#pragma once
// Singleton<T>: the base of the game's one-of-a-kind managers (saved data, pools, the
// game-state holder…). One registered instance per derived type, found on demand, kept across
// scene loads, and duplicates removed.
//
//   class ManagerData : public Singleton<ManagerData> {
//    public:
//     CS_COMPONENT(ManagerData)
//    protected:
//     void OnCreated() override { Singleton::OnCreated(); InitData(); }
//   };
//   if (ManagerData* data = ManagerData::I()) data->SaveData();
//
// Contract
// - I(): the registered instance; with none registered, the first T on an active object of the
//   live worlds (World::Live, depth first through the roots) is registered and returned. None
//   found gives nullptr, and the next call searches again.
// - Creation, in this order of cases:
//   1. nothing registered: this one registers; unless m_IsNeedDestroy is set, its object is
//      kept across scene loads (a persistent root of the world);
//   2. another instance is registered: this one's object is destroyed at the end of the frame
//      (the derived type's own creation step still runs after the base's);
//   3. this one was already registered (I() found it before its creation ran): nothing more,
//      and in particular it is not kept across scene loads.
// - Destruction clears the registration if this one is registered. A destroyed instance reads
//   as unregistered in any case (the registration is a generation-checked Ref).
// - Derived types that override OnCreated/OnDestroyed call the base step first.
// - Only a top-level object can survive a scene load (the load destroys non-persistent roots
//   with their subtrees); a registered instance on a child object logs a warning and lives only
//   as long as its scene.
// - Main thread only.

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace curveshot {

template <class T>
class Singleton : public cs::Component {
 public:
  /// False: the registered instance survives scene loads; true: it goes with its scene.
  bool m_IsNeedDestroy = false;

  static T* I() {
    if (T* registered = m_Instance.get()) return registered;
    for (cs::World* world : cs::World::Live()) {
      if (T* found = world->FindComponent<T>()) {
        m_Instance = found;
        return found;
      }
    }
    return nullptr;
  }

  void DescribeFields(cs::FieldVisitor& v) override {
    Field(v, "m_IsNeedDestroy", m_IsNeedDestroy);
  }

 protected:
  void OnCreated() override {
    T* self = static_cast<T*>(this);
    T* registered = m_Instance.get();
    if (!registered) {
      m_Instance = self;
      if (!m_IsNeedDestroy) KeepAcrossLoads();
    } else if (registered != self) {
      world().Destroy(&object());
    }
  }

  void OnDestroyed() override {
    if (m_Instance.get() == static_cast<T*>(this)) m_Instance.Reset();
  }

 private:
  void KeepAcrossLoads() {
    if (object().parent()) {
      cs::log::Warn(
          "{}: {} is kept across scene loads only on a top-level object; move it to the top "
          "of its scene",
          object().Path(), typeName());
      return;
    }
    object().SetPersistent(true);
  }

  static inline cs::Ref<T> m_Instance;
};

}  // namespace curveshot
