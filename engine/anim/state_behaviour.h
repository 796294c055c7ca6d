#pragma once
// State behaviours: small pieces of game code that an animator state runs when it is entered,
// every frame while it is the current state, and when it is left.
//
// - A controller file lists them per state, by registered type name with optional authored
//   fields: "behaviours": ["Name"] or [{"type": "Name", "fields": {"minValue": 0}}]. The fields
//   are the ones DescribeFields lists, read like component fields.
// - Types must be registered (StateBehaviourRegistry::Shared().Register<T>()) before the first
//   controller that names them is loaded; an unknown name is a content error of that controller.
// - Each animator gets its own copy (Clone) of the controller's loaded behaviour, so a behaviour
//   may keep per-animator state in its members.
// - Hooks run inside the animator's update, on the main thread. OnStateEnter runs when a
//   transition into the state starts (and for the default state when the animator starts);
//   OnStateExit when a transition out of it starts; OnStateUpdate after each frame's step
//   while the state is current. A hook may set the animator's parameters; the transitions they
//   open are taken on the next frame.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/field.h"

namespace cs {

class Animator;

class StateBehaviour {
 public:
  virtual ~StateBehaviour() = default;
  /// The registered type name (CS_STATE_BEHAVIOUR sets it).
  virtual std::string_view typeName() const = 0;
  /// A copy with the same authored fields (CS_STATE_BEHAVIOUR uses the copy constructor).
  virtual std::unique_ptr<StateBehaviour> Clone() const = 0;
  /// Lists the authored fields, as components do (field.h). The default has none.
  virtual void DescribeFields(FieldVisitor&) {}

  virtual void OnStateEnter(Animator& /*animator*/, std::string_view /*state*/) {}
  virtual void OnStateUpdate(Animator& /*animator*/, std::string_view /*state*/) {}
  virtual void OnStateExit(Animator& /*animator*/, std::string_view /*state*/) {}
};

/// Put in the public part of each concrete behaviour.
// clang-format off
#define CS_STATE_BEHAVIOUR(Type)                                       \
  static constexpr std::string_view kTypeName = #Type;                 \
  std::string_view typeName() const override { return kTypeName; }     \
  std::unique_ptr<StateBehaviour> Clone() const override {             \
    return std::make_unique<Type>(*this);                              \
  }
// clang-format on

/// Behaviour types by name. Registration is explicit, at start-up (like components).
class StateBehaviourRegistry {
 public:
  using Factory = std::unique_ptr<StateBehaviour> (*)();

  /// The process-wide registry that controllers are loaded against.
  static StateBehaviourRegistry& Shared();

  template <class T>
  void Register() {
    Register(T::kTypeName, [] { return std::unique_ptr<StateBehaviour>(new T()); });
  }
  /// A second registration of a name replaces the first.
  void Register(std::string_view typeName, Factory factory);
  /// A new behaviour of that type, or nullptr for an unknown name.
  std::unique_ptr<StateBehaviour> Create(std::string_view typeName) const;
  bool Contains(std::string_view typeName) const;

 private:
  struct Entry {
    std::string name;
    Factory factory;
  };
  std::vector<Entry> entries_;
};

}  // namespace cs
