#pragma once
// Component types by name, so that template files can say "EnemyController" and get one.
// The engine and the game each register their types explicitly at start-up (static
// self-registration would be dropped by the linker from a static library).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace cs {

class ComponentRegistry {
 public:
  using Factory = std::unique_ptr<Component> (*)();

  template <class T>
  void Register() {
    Register(T::kTypeName, [] { return std::unique_ptr<Component>(new T()); });
  }
  /// A second registration of the same name replaces the first (and says so in the log).
  void Register(std::string_view typeName, Factory factory);
  /// A new component of that type, or nullptr for an unknown name.
  std::unique_ptr<Component> Create(std::string_view typeName) const;
  bool Contains(std::string_view typeName) const;
  /// Registered names in registration order.
  std::vector<std::string_view> Names() const;

 private:
  struct Entry {
    std::string name;
    Factory factory;
  };
  std::vector<Entry> entries_;
};

}  // namespace cs
