#pragma once
// The program as a web page (the browser build only): the page's animation frames drive the
// frame loop, and the page's life ends the run.
//
// Contract
// - RunInPage takes the loop and returns at once; the browser then calls one Step per
//   animation frame. Called once per page.
// - The run ends when Step says so (the frame count reached, a quit) or when the page is
//   left (`pagehide`: the tab closed, reloaded or navigated away), whichever comes first; the
//   loop's Finish then runs once (the quit hooks: progress saved and synced to IndexedDB) and
//   the loop is freed.
// - Tells the page's script (app/web/pre.js) of the first frame drawn and of the end of the run
//   (Module.curveshotFirstFrame, Module.curveshotEnded), when it defines them, and after every
//   frame of what it cost (Module.curveshotFrame(frame, simMs, frameMs, tierPtr, tierLength):
//   FrameLoop::lastFrame, the tier's name as UTF-8 in the program's memory).
// - Takes the page's safe area (Module._curveshot_safe_area(top, bottom, left, right), screen
//   pixels, from app/web/phone.js) at any time, even before the run starts; the next frame
//   lays the UI out with the last one given.

#include <memory>

#include "app/frame_loop.h"

namespace cs::app {

void RunInPage(std::unique_ptr<FrameLoop> loop);

}  // namespace cs::app
