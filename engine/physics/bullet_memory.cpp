#include "engine/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

#if defined(__APPLE__)
#include <malloc/malloc.h>
#else
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define CS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CS_ASAN 1
#endif
#endif
#if defined(CS_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace cs::physics {

namespace {

// Sizes are recycled in steps of 16 bytes: shelf k holds blocks of at least 16·k usable bytes,
// and serves requests of 16·(k - 1) + 1 to 16·k bytes.
constexpr size_t kStep = 16;
constexpr size_t kShelves = kLargestRecycled / kStep;
// Per size; what a shelf cannot hold goes back to the heap (a level's teardown frees thousands
// of tree nodes at once, play churns a few).
constexpr size_t kShelfDepth = 128;

struct Shelf {
  std::array<void*, kShelfDepth> blocks{};
  size_t count = 0;
};

struct Shelves {
  std::mutex lock;
  std::array<Shelf, kShelves + 1> bySize{};  // [0] unused
};

// Never destroyed: Bullet objects in static storage may free blocks after this file's statics
// are gone. The blocks stay reachable from here, so leak checkers do not report them.
Shelves& TheShelves() {
  static Shelves* shelves = new Shelves;
  return *shelves;
}

std::atomic<uint64_t> gHeapAllocations{0};

size_t UsableSize(void* block) {
#if defined(__APPLE__)
  return malloc_size(block);
#else
  return malloc_usable_size(block);
#endif
}

void* Allocate(size_t size) {
  const size_t shelf = (size + kStep - 1) / kStep;
  if (shelf >= 1 && shelf <= kShelves) {
    Shelves& s = TheShelves();
    std::lock_guard<std::mutex> hold(s.lock);
    Shelf& from = s.bySize[shelf];
    if (from.count > 0) {
      void* block = from.blocks[--from.count];
#if defined(CS_ASAN)
      ASAN_UNPOISON_MEMORY_REGION(block, UsableSize(block));
#endif
      return block;
    }
  }
  gHeapAllocations.fetch_add(1, std::memory_order_relaxed);
  // Whole steps, so that the block goes back to the shelf it would be served from (a checked
  // build's heap reports exactly the size asked for).
  return std::malloc(shelf <= kShelves ? shelf * kStep : size);
}

void Free(void* block) {
  if (!block) return;
  // By the size the heap knows, not the one asked for: blocks Bullet took before this was
  // installed are plain heap blocks too, and fit their shelf as well.
  const size_t usable = UsableSize(block);
  const size_t shelf = usable / kStep;
  if (shelf >= 1 && shelf <= kShelves) {
    Shelves& s = TheShelves();
    std::lock_guard<std::mutex> hold(s.lock);
    Shelf& to = s.bySize[shelf];
    if (to.count < kShelfDepth) {
#if defined(CS_ASAN)
      // A use after free by Bullet still reads as one under the address sanitizer.
      ASAN_POISON_MEMORY_REGION(block, usable);
#endif
      to.blocks[to.count++] = block;
      return;
    }
  }
  std::free(block);
}

}  // namespace

void InstallBulletMemory() {
  // Both sides are the heap's own blocks, so whatever Bullet allocated before this is freed
  // correctly.
  static const bool installed = [] {
    btAlignedAllocSetCustom(Allocate, Free);
    return true;
  }();
  (void)installed;
}

uint64_t BulletHeapAllocations() {
  return gHeapAllocations.load(std::memory_order_relaxed);
}

void StockBulletBlocks(size_t size, int count) {
  InstallBulletMemory();
  // Through Bullet's own entry, so that the blocks have the size its requests will have (it
  // adds room to align them).
  std::vector<void*> blocks;
  blocks.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    blocks.push_back(btAlignedAlloc(size, 16));
  for (void* b : blocks)
    btAlignedFree(b);
}

}  // namespace cs::physics
