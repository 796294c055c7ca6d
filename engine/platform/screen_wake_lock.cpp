#include "engine/platform/screen_wake_lock.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace cs {
namespace {

#ifdef __EMSCRIPTEN__
// The page keeps the lock itself (it has to follow the page being hidden and shown, which it
// hears of first); it is told only what the game wants.
EM_JS(void, TellPageScreenAwake, (int on), {
  if (Module["curveshotScreenAwake"]) Module["curveshotScreenAwake"](!!on);
});
#endif

}  // namespace

void ScreenWakeLock::Hold(bool on) {
  if (on == held_) return;
  held_ = on;
#ifdef __EMSCRIPTEN__
  TellPageScreenAwake(on ? 1 : 0);
#endif
}

}  // namespace cs
