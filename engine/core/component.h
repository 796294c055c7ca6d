#pragma once
// Components: the behaviour and data attached to scene objects.
//
// Lifecycle, in the order the engine calls the hooks (each at most once per transition):
// - OnCreated: the first time the object is active in the hierarchy (even if the component is
//   disabled). An object made inactive runs it when it is first activated.
// - OnEnabled / OnDisabled: whenever "enabled and object active in hierarchy" turns on / off.
// - OnFirstFrame: once, before the first OnUpdate, at the next first-frame phase after the
//   component was first enabled (a component enabled during that phase runs it in that phase).
// - OnUpdate, OnLateUpdate: every frame while enabled, after OnFirstFrame.
// - OnDestroyed: when destroyed, after OnDisabled; only if OnCreated ran.
// - Trigger/collision hooks: after the physics step, for every created component of an active
//   object, enabled or not (so a disabled component can switch itself back on from a contact).
// - OnApplicationQuit: once when the program quits; OnApplicationPause(true/false) when it goes
//   to the background and comes back.
//
// Hooks may create, destroy, activate, deactivate and re-parent anything, themselves included;
// the engine keeps its walks valid and never calls a hook twice for one transition.

#include <memory>
#include <span>
#include <string_view>
#include <type_traits>

#include "engine/core/contact.h"
#include "engine/core/field.h"
#include "engine/core/handle.h"

namespace cs {

class SceneObject;
class Transform;
class World;

/// Put in the public part of each concrete component: its registered type name.
// clang-format off
#define CS_COMPONENT(Type)                                                             \
  static constexpr std::string_view kTypeName = #Type;                                 \
  std::string_view typeName() const override { return kTypeName; }                     \
  std::unique_ptr<Component> NewOfSameType() const override {                          \
    return std::make_unique<Type>();                                                   \
  }                                                                                    \
  uint8_t updatePhases() const override {                                              \
    return ::cs::Component::PhasesOf<decltype(&Type::OnUpdate),                        \
                                     decltype(&Type::OnLateUpdate)>();                 \
  }
// clang-format on

class Component : public HandleTarget {
 public:
  static constexpr std::string_view kTypeName = "Component";
  Component() = default;
  ~Component() override = default;

  /// The registered type name (CS_COMPONENT sets it).
  virtual std::string_view typeName() const = 0;
  /// A default-constructed component of the same type (instantiate copies fields into it).
  virtual std::unique_ptr<Component> NewOfSameType() const = 0;
  /// Lists the authored fields; see field.h. The default has none.
  virtual void DescribeFields(FieldVisitor&) {}
  /// Lists live, non-authored state for the dump and the inspector (a body's velocity, an
  /// agent's path…). Visitors only read it. The default has none.
  virtual void DescribeState(FieldVisitor&) {}

  /// Runs the method called `method`, for calls made by name: animation events ("Shoot"),
  /// delayed invocations. Returns false when this component has no such method (the default).
  virtual bool OnMessage(std::string_view /*method*/) { return false; }
  /// The methods a developer may run by hand from the inspector (F1), by the names OnMessage
  /// takes: authoring commands ("SaveData") and entry points that no flow of the game calls.
  /// The default has none.
  virtual std::span<const std::string_view> commands() const { return {}; }

  static constexpr uint8_t kUpdatePhase = 1;      ///< overrides OnUpdate
  static constexpr uint8_t kLateUpdatePhase = 2;  ///< overrides OnLateUpdate
  /// Which of OnUpdate and OnLateUpdate this type overrides; the world calls each only on the
  /// components that have one. CS_COMPONENT works it out; without it a type counts as having
  /// both.
  virtual uint8_t updatePhases() const { return kUpdatePhase | kLateUpdatePhase; }
  /// The phases of a type from the types of `&Type::OnUpdate` and `&Type::OnLateUpdate`: a hook
  /// that still names Component's is the empty default.
  template <class Update, class LateUpdate>
  static constexpr uint8_t PhasesOf() {
    using Empty = void (Component::*)();
    return (std::is_same_v<Update, Empty> ? 0 : kUpdatePhase) |
           (std::is_same_v<LateUpdate, Empty> ? 0 : kLateUpdatePhase);
  }

  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  World& world() const;

  bool enabled() const { return enabled_; }
  /// Turns the component on or off; hooks run now if the object is active in the hierarchy.
  void SetEnabled(bool enabled);
  /// Enabled, on an object active in the hierarchy, and not destroyed.
  bool isActiveAndEnabled() const { return enabledDelivered_; }
  /// True once Destroy or DestroyNow was asked for this component or its object.
  bool destroyRequested() const;

 protected:
  virtual void OnCreated() {}
  virtual void OnEnabled() {}
  virtual void OnFirstFrame() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnDisabled() {}
  virtual void OnDestroyed() {}
  virtual void OnTriggerEnter(const Contact&) {}
  virtual void OnTriggerStay(const Contact&) {}
  virtual void OnTriggerExit(const Contact&) {}
  virtual void OnCollisionEnter(const Contact&) {}
  virtual void OnCollisionStay(const Contact&) {}
  virtual void OnCollisionExit(const Contact&) {}
  virtual void OnApplicationQuit() {}
  virtual void OnApplicationPause(bool /*paused*/) {}

 private:
  friend class World;
  friend class SceneObject;

  SceneObject* object_ = nullptr;
  int32_t updateIndex_ = -1;  // slot in the world's update list, -1 when not in it
  int32_t lateIndex_ = -1;    // slot in the world's late-update list, -1 when not in it
  bool enabled_ = true;
  bool created_ = false;           // OnCreated has run
  bool enabledDelivered_ = false;  // OnEnabled ran last (not OnDisabled)
  bool started_ = false;           // OnFirstFrame has run
  bool startQueued_ = false;
  bool destroyRequested_ = false;
  bool dying_ = false;  // destroy hooks running or done; memory freed at the next safe point
};

}  // namespace cs
