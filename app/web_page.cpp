#include "app/web_page.h"

#include <emscripten.h>

#include <optional>
#include <utility>

namespace cs::app {
namespace {

// The page's one run; null before it starts and once it has ended.
FrameLoop* gLoop = nullptr;
// Insets the page reported since the last frame; taken between frames.
std::optional<SafeAreaInsets> gSafeArea;

void EndRun() {
  FrameLoop* loop = std::exchange(gLoop, nullptr);
  if (!loop) return;
  emscripten_cancel_main_loop();
  loop->Finish();
  delete loop;
  EM_ASM({
    if (Module["curveshotEnded"]) Module["curveshotEnded"]();
  });
}

// Each frame's costs to the page's budget (app/web/budget.js): numbers only, nothing allocated.
// The tier's name goes by its address and length; the page reads the text only when they change.
void ReportFrame(const FrameStats& s) {
  // EM_ASM's $0, $1… name the JavaScript side's arguments; they are not C++ identifiers.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"
  EM_ASM(
      {
        if (Module["curveshotFrame"]) Module["curveshotFrame"]($0, $1, $2, $3, $4);
      },
      static_cast<double>(s.frame), s.simulationMilliseconds, s.frameMilliseconds, s.quality.data(),
      static_cast<int>(s.quality.size()));
#pragma clang diagnostic pop
}

void Frame(void*) {
  if (!gLoop) return;
  if (gSafeArea) gLoop->SetSafeArea(*std::exchange(gSafeArea, std::nullopt));
  if (!gLoop->Step()) {
    EndRun();
    return;
  }
  ReportFrame(gLoop->lastFrame());
  if (gLoop->frame() == 1) {
    EM_ASM({
      if (Module["curveshotFirstFrame"]) Module["curveshotFirstFrame"]();
    });
  }
}

}  // namespace

// The page is going away (closed, reloaded, navigated from): a phone's browser may never run
// the page's scripts again, so the run ends here, saving what the quit hooks save.
extern "C" EMSCRIPTEN_KEEPALIVE void curveshot_pagehide() {
  EndRun();
}

// The page's safe area in screen pixels (app/web/phone.js, from env(safe-area-inset-*)); it
// may come before the run starts and again whenever it changes (the phone turned).
extern "C" EMSCRIPTEN_KEEPALIVE void curveshot_safe_area(int top, int bottom, int left, int right) {
  gSafeArea = SafeAreaInsets{static_cast<float>(top), static_cast<float>(bottom),
                             static_cast<float>(left), static_cast<float>(right)};
}

void RunInPage(std::unique_ptr<FrameLoop> loop) {
  gLoop = loop.release();
  EM_ASM({
    addEventListener("pagehide", function() { Module["_curveshot_pagehide"](); }, {once : true});
  });
  // With simulate_infinite_loop set this does not return: the browser owns the loop from here.
  emscripten_set_main_loop_arg(&Frame, nullptr, /*fps=*/0, /*simulate_infinite_loop=*/1);
}

}  // namespace cs::app
