#pragma once
// Counts the process's heap allocations, so that "allocations per frame" can be measured in the
// real program (--stats) and in the benchmarks.
//
// Contract
// - Linking the curveshot_alloc_counter library replaces the global operator new (every form,
//   aligned ones included) with one that counts and forwards to malloc; delete forwards to free.
//   Link it into executables only, never into a library other programs link.
// - Libraries that allocate with malloc behind operator new's back (Bullet, Detour) are counted
//   only if their allocator hook calls CountedMalloc (Bullet's is counted by PhysicsWorld).
// - The counter is a relaxed atomic: exact for the thread that reads it between two points of
//   its own, approximate across threads (the analytics worker allocates too).
// - Under AddressSanitizer the forwarding keeps working: ASan sees malloc and free and still
//   checks every block; only its new/delete mismatch report is lost.

#include <cstddef>
#include <cstdint>

namespace cs::alloc {

/// Allocations made through operator new and CountedMalloc since the process started.
uint64_t AllocationCount();

/// malloc that counts, for the allocator hooks of C libraries. Free its blocks with std::free.
void* CountedMalloc(std::size_t size);

}  // namespace cs::alloc
