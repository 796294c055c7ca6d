/*
 * Hands out slots from one growing vector, reusing freed ones first through a list linked by
 * nextFree. Release advances a slot's generation and Acquire hands that number out, so the
 * header's Resolve can tell old ids from new.
 */
#include "engine/core/handle.h"

#include <cassert>
#include <vector>

namespace cs {

struct HandleRegistry::Table {
  std::vector<Slot> slots{1};  // slot 0 reserved as "null"
  uint32_t freeHead = 0;
  uint32_t live = 0;
};

HandleRegistry::Table& HandleRegistry::table() {
  static Table t;
  return t;
}

HandleRegistry::Id HandleRegistry::Acquire(HandleTarget* target) {
  Table& t = table();
  uint32_t index = t.freeHead;
  if (index != 0) {
    t.freeHead = t.slots[index].nextFree;
  } else {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.emplace_back();
    // Growth can move the vector's storage, and Resolve reads through this pointer, so both copies
    // must be refreshed here.
    slots_ = t.slots.data();
    slotCount_ = static_cast<uint32_t>(t.slots.size());
  }
  Slot& slot = t.slots[index];
  slot.target = target;
  slot.nextFree = 0;
  ++t.live;
  return {index, slot.generation};
}

void HandleRegistry::Release(Id id) {
  Table& t = table();
  assert(id.index < t.slots.size() && "releasing a handle that was never acquired");
  Slot& slot = t.slots[id.index];
  // An id already released no longer matches; returning keeps its slot from entering the free list
  // twice.
  if (slot.generation != id.generation) return;
  slot.target = nullptr;
  // Generation 0 is skipped so that a wrapped counter can never match a default id.
  if (++slot.generation == 0) slot.generation = 1;
  // Last freed, first reused: after {5, 1} is released, the next Acquire returns {5, 2}.
  slot.nextFree = t.freeHead;
  t.freeHead = id.index;
  --t.live;
}

uint32_t HandleRegistry::LiveCount() {
  return table().live;
}

}  // namespace cs
