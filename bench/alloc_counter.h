#pragma once
// Counts heap allocations of the whole process: the benchmark binaries replace the global
// operator new so that "allocations per frame" can be reported next to the time.

#include <cstdint>

namespace cs::bench {

/// Allocations made since the process started.
uint64_t AllocationCount();

}  // namespace cs::bench
