#include "engine/platform/data_dir_sync.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten/em_asm.h>
#endif

namespace cs {

void SyncDataDir() {
#if defined(__EMSCRIPTEN__)
  // A page without the sync (a test harness loading the program bare) keeps files in memory.
  EM_ASM({
    if (Module["syncDataDir"]) Module["syncDataDir"]();
  });
#endif
}

}  // namespace cs
