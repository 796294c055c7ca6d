/*
 * Maps type names to component factories by linear search over a list that holds each name once.
 */
#include "engine/core/component_registry.h"

#include "engine/core/log.h"

namespace cs {

void ComponentRegistry::Register(std::string_view typeName, Factory factory) {
  for (Entry& e : entries_) {
    if (e.name == typeName) {
      log::Warn("ComponentRegistry: '{}' registered twice; the later one wins", typeName);
      // Replacing in place keeps the entry's position in Names().
      e.factory = factory;
      return;
    }
  }
  // The name is copied, so the caller's view need not outlive this call.
  entries_.push_back({std::string(typeName), factory});
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName) const {
  for (const Entry& e : entries_)
    if (e.name == typeName) return e.factory();
  return nullptr;
}

bool ComponentRegistry::Contains(std::string_view typeName) const {
  for (const Entry& e : entries_)
    if (e.name == typeName) return true;
  return false;
}

// The views point into entries_, so a later Register can leave them dangling.
std::vector<std::string_view> ComponentRegistry::Names() const {
  std::vector<std::string_view> names;
  names.reserve(entries_.size());
  for (const Entry& e : entries_)
    names.emplace_back(e.name);
  return names;
}

}  // namespace cs
