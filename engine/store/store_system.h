#pragma once
// Makes the program's persistent store reachable from components:
//   KeyValueStore* store = StoreSystem::Of(world());   // nullptr when the program has none
// The program opens the store at start-up (Open takes milliseconds) and adds this system.

#include <memory>

#include "engine/core/world.h"
#include "engine/store/key_value_store.h"

namespace cs {

class StoreSystem : public WorldSystem {
 public:
  explicit StoreSystem(std::unique_ptr<KeyValueStore> store) : store_(std::move(store)) {}
  KeyValueStore& store() { return *store_; }
  void OnPhase(World&, FramePhase) override {}

  static KeyValueStore* Of(World& world) {
    StoreSystem* s = world.GetSystem<StoreSystem>();
    return s ? s->store_.get() : nullptr;
  }

 private:
  std::unique_ptr<KeyValueStore> store_;
};

}  // namespace cs
