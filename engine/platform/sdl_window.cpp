#include "engine/platform/sdl_window.h"

#include <SDL.h>

#include <cstdlib>

// stb is third-party code; its warnings are not ours to fix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace cs {

bool DisplayAvailable() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
}

SdlWindow::Result SdlWindow::Open(const std::string& title, int width, int height, bool resizable) {
  Result result;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    result.error = std::string("window: ") + SDL_GetError();
    return result;
  }
  std::unique_ptr<SdlWindow> w(new SdlWindow());
  Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
  if (resizable) flags |= SDL_WINDOW_RESIZABLE;
  w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width, height, flags);
  if (!w->window_) {
    result.error = std::string("window: ") + SDL_GetError();
    return result;
  }
  w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!w->renderer_) {
    result.error = std::string("window: no renderer: ") + SDL_GetError();
    return result;
  }
  SDL_AddEventWatch(&SdlWindow::EventFilter, w.get());
  result.window = std::move(w);
  return result;
}

SdlWindow::~SdlWindow() {
  SDL_DelEventWatch(&SdlWindow::EventFilter, this);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int SdlWindow::EventFilter(void* self, SDL_Event* event) {
  auto* w = static_cast<SdlWindow*>(self);
  if (!w->onPause) return 1;
  if (event->type == SDL_APP_WILLENTERBACKGROUND) w->onPause(true);
  if (event->type == SDL_APP_DIDENTERFOREGROUND) w->onPause(false);
  return 1;
}

glm::ivec2 SdlWindow::size() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return {w, h};
}

bool SdlWindow::PumpEvents(std::vector<DeviceTouch>& touches) {
  touches.clear();
  bool open = true;
  const glm::vec2 screen = size();
  // Mouse coordinates are in window points; scale them to drawable pixels on high-DPI screens.
  int pointsW = 1, pointsH = 1;
  SDL_GetWindowSize(window_, &pointsW, &pointsH);
  const glm::vec2 toPixels = screen / glm::vec2(glm::max(pointsW, 1), glm::max(pointsH, 1));
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        mouseDown_ = true;
        touches.push_back(
            {DeviceTouch::Kind::kDown, 0, glm::vec2(e.button.x, e.button.y) * toPixels});
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
        touches.push_back(
            {DeviceTouch::Kind::kMove, 0, glm::vec2(e.motion.x, e.motion.y) * toPixels});
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        mouseDown_ = false;
        touches.push_back(
            {DeviceTouch::Kind::kUp, 0, glm::vec2(e.button.x, e.button.y) * toPixels});
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        const auto kind = e.type == SDL_FINGERDOWN ? DeviceTouch::Kind::kDown
                          : e.type == SDL_FINGERUP ? DeviceTouch::Kind::kUp
                                                   : DeviceTouch::Kind::kMove;
        // Finger ids are large and device-specific; fold them past the mouse's id 0.
        const int id = 1 + static_cast<int>(static_cast<uint64_t>(e.tfinger.fingerId) % 1000000);
        touches.push_back({kind, id, glm::vec2(e.tfinger.x, e.tfinger.y) * screen});
        break;
      }
      default:
        break;
    }
  }
  return open;
}

void SdlWindow::Present() {
  SDL_RenderPresent(renderer_);
}

bool SdlWindow::SaveScreenshot(const std::string& path, std::string& error) {
  const glm::ivec2 s = size();
  std::vector<unsigned char> pixels(static_cast<size_t>(s.x) * s.y * 4);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, pixels.data(), s.x * 4) !=
      0) {
    error = path + ": cannot read the screen: " + SDL_GetError();
    return false;
  }
  if (!stbi_write_png(path.c_str(), s.x, s.y, 4, pixels.data(), s.x * 4)) {
    error = path + ": cannot write the screenshot";
    return false;
  }
  return true;
}

}  // namespace cs
