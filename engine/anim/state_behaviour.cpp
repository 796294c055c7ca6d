/*
 * Keeps one list of names and factories: registering appends an entry or replaces one, and lookups
 * walk the list comparing names.
 */
#include "engine/anim/state_behaviour.h"

namespace cs {

StateBehaviourRegistry& StateBehaviourRegistry::Shared() {
  static StateBehaviourRegistry registry;
  return registry;
}

void StateBehaviourRegistry::Register(std::string_view typeName, Factory factory) {
  for (Entry& e : entries_)
    if (e.name == typeName) {
      // Replacing in place keeps names unique, so a lookup can stop at the first match.
      e.factory = factory;
      return;
    }
  entries_.push_back({std::string(typeName), factory});
}

std::unique_ptr<StateBehaviour> StateBehaviourRegistry::Create(std::string_view typeName) const {
  for (const Entry& e : entries_)
    if (e.name == typeName) return e.factory();
  return nullptr;
}

bool StateBehaviourRegistry::Contains(std::string_view typeName) const {
  for (const Entry& e : entries_)
    if (e.name == typeName) return true;
  return false;
}

}  // namespace cs
