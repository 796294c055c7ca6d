#pragma once
// Heap use of the whole process, for the soak's balance per level.
//
// - Under AddressSanitizer (the sanitize build, where the soak test runs) the sanitizer's
//   allocator hooks count every heap block of every library: the game's, and also Bullet's,
//   Recast's and SQLite's, which allocate with malloc. The sanitizer's own operator new stays,
//   with its new/delete mismatch checks.
// - Elsewhere the soak binary replaces the global operator new and delete, so C++ blocks only.

#include <cstdint>

namespace cs::soak {

/// Heap blocks allocated and not yet freed (see above for which ones).
int64_t LiveAllocations();
/// Bytes the heap holds for the program; 0 when the allocator cannot say.
int64_t LiveHeapBytes();
/// Bytes of the operator new blocks (usable sizes, the allocator's rounding included): the
/// game's own heap without the C libraries'. 0 under AddressSanitizer, where only
/// LiveHeapBytes is known.
int64_t LiveNewBytes();
/// "every heap block" or "operator new blocks": what LiveAllocations counts in this build.
const char* LiveAllocationsCounted();

}  // namespace cs::soak
