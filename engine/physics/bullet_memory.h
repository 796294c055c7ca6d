#pragma once
// Private to engine/physics: where Bullet's own allocations go.
//
// - Bullet allocates with btAlignedAlloc behind our backs (operator new never sees it). Every
//   block it takes from the heap is counted, which is what lets a benchmark or a stats run prove
//   a steady state that allocates nothing.
// - Small blocks (up to kLargestRecycled bytes) that Bullet frees are kept on a shelf per size
//   and handed back on its next request of that size: its broadphase trees free and allocate a
//   node whenever a box moves between them (a body falling asleep, an enemy stopping next to the
//   player), and a pair that starts touching again gets the same small arrays it had. Only what
//   the shelf cannot serve reaches the heap and the count.
// - Installed once per process, before the first Bullet object; safe from any thread.

#include <cstddef>
#include <cstdint>

namespace cs::physics {

/// Blocks up to this size are recycled. [Units: bytes]
inline constexpr size_t kLargestRecycled = 256;

/// Routes Bullet's allocations through the counter and the shelves (idempotent).
void InstallBulletMemory();

/// Blocks Bullet has taken from the heap since the process started.
uint64_t BulletHeapAllocations();

/// Makes sure the shelf for Bullet's objects of `size` bytes (btAlignedAlloc(size, 16)) holds
/// at least `count` blocks, up to its depth, so that the first requests of a size Bullet only
/// needs later in play are served without the heap. [Limit: size >= 1]
void StockBulletBlocks(size_t size, int count);

}  // namespace cs::physics
