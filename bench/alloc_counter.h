#pragma once
// The benchmarks count allocations with the program's own counter (app/alloc_counter), which
// every benchmark binary links; this keeps their short name for it.

#include "app/alloc_counter/alloc_counter.h"

namespace cs::bench {

/// Allocations made since the process started.
using cs::alloc::AllocationCount;

}  // namespace cs::bench
