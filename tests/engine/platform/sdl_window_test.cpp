// The window's trips to the background: the pause hooks save the progress, so each trip must
// reach them exactly once, and a return without a trip (the browser's window shown at start,
// or a platform that repeats itself) must not resume what never paused.
#include "engine/platform/sdl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/render/gl_child.h"

namespace cs {
namespace {

void Send(Uint32 type) {
  SDL_Event event{};
  event.type = type;
  SDL_PushEvent(&event);
}

TEST(SdlWindow, EachTripToTheBackgroundPausesOnceAndOnlyAPauseIsTakenBack) {
  CS_RUN_IN_GL_CHILD();  // a window is a GL context, and Mesa's start-up looks like leaks
  constexpr Uint32 kBack = SDL_APP_WILLENTERBACKGROUND;
  constexpr Uint32 kFront = SDL_APP_DIDENTERFOREGROUND;
  struct Case {
    const char* name;
    std::vector<Uint32> events;
    std::vector<bool> pauses;
  };
  const Case cases[] = {
      {"to the background", {kBack}, {true}},
      {"and back", {kBack, kFront}, {true, false}},
      {"told twice", {kBack, kBack}, {true}},
      {"back twice", {kBack, kFront, kFront}, {true, false}},
      {"back without leaving", {kFront}, {}},
      {"two trips", {kBack, kFront, kBack, kFront}, {true, false, true, false}},
  };
  for (const Case& c : cases) {
    SdlWindow::Result opened = SdlWindow::Open("test", 32, 32, false);
    if (!opened.window) GTEST_SKIP() << opened.error;
    std::vector<bool> pauses;
    opened.window->onPause = [&pauses](bool paused) { pauses.push_back(paused); };
    for (const Uint32 type : c.events)
      Send(type);
    std::vector<DeviceTouch> touches;
    opened.window->PumpEvents(touches);
    EXPECT_EQ(pauses, c.pauses) << c.name;
  }
}

}  // namespace
}  // namespace cs
