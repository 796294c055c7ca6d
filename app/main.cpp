#include <recastnavigation/DetourAlloc.h>

#include <cstdlib>

#include "app/alloc_counter/alloc_counter.h"
#include "app/program.h"

int main(int argc, char** argv) {
  // Detour allocates with malloc behind operator new, like Bullet; route it through the counter
  // so that --stats sees every allocation of a frame. Set before anything builds a navmesh.
  dtAllocSetCustom([](size_t size, dtAllocHint) { return cs::alloc::CountedMalloc(size); },
                   std::free);
  return cs::app::Main(argc, argv, &cs::alloc::AllocationCount);
}
