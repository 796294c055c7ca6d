#include "engine/platform/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/platform/gl_api.h"

// The PNG encoder, compiled static into this file as stb intends. The screenshot goes through
// it with our own checked writes: stbi_write_png ignores the result of every fwrite, so a full
// disk would pass for a saved picture.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace cs {
namespace {

void* GetGlProc(const char* name) {
  return SDL_GL_GetProcAddress(name);
}

// Virtual drivers (offscreen, dummy) report a made-up display; sizes are taken as asked there.
bool VirtualDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Shrinks (w, h) to fit the usable screen, keeping the shape.
void FitToDisplay(int& w, int& h) {
#if defined(__EMSCRIPTEN__)
  // The page sizes the canvas (it fills the browser's window); SDL follows it.
  (void)w;
  (void)h;
#else
  SDL_Rect usable;
  if (VirtualDriver() || SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
  // Leave room for the window's title bar and borders.
  const float scale = std::min(
      {1.0f, usable.w * 0.95f / static_cast<float>(w), usable.h * 0.92f / static_cast<float>(h)});
  w = std::max(1, static_cast<int>(static_cast<float>(w) * scale));
  h = std::max(1, static_cast<int>(static_cast<float>(h) * scale));
#endif
}

void SetContextAttributes(GlProfile profile, int samples) {
  SDL_GL_ResetAttributes();
  if (profile == GlProfile::kEs30) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
}

// Collects stb's output into a file and remembers the first write that fails.
struct PngSink {
  std::FILE* file = nullptr;
  int error = 0;

  static void Write(void* context, void* data, int size) {
    auto* sink = static_cast<PngSink*>(context);
    if (sink->error || size <= 0) return;
    const auto n = static_cast<size_t>(size);
    if (std::fwrite(data, 1, n, sink->file) != n) sink->error = errno ? errno : EIO;
  }
};

// "" on success, else why the file is not a complete PNG.
std::string WritePngChecked(const std::string& path, const Image& image) {
  if (image.empty()) return "nothing to write (empty image)";
  PngSink sink;
  sink.file = std::fopen(path.c_str(), "wb");
  if (!sink.file) return std::strerror(errno);
  const bool encoded = stbi_write_png_to_func(&PngSink::Write, &sink, image.width, image.height, 4,
                                              image.pixels.data(), image.width * 4) != 0;
  if (!sink.error && std::fflush(sink.file) != 0) sink.error = errno;
  if (std::fclose(sink.file) != 0 && !sink.error) sink.error = errno;
  if (sink.error) return std::strerror(sink.error);
  return encoded ? "" : "the PNG could not be encoded (out of memory?)";
}

}  // namespace

bool DisplayAvailable() {
#if defined(__EMSCRIPTEN__)
  return true;  // the page's canvas
#else
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
#endif
}

SdlWindow::Result SdlWindow::Open(const std::string& title, int width, int height, bool resizable,
                                  GlProfile profile) {
  Result result;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    result.error = std::string("window: ") + SDL_GetError();
    return result;
  }
  std::unique_ptr<SdlWindow> w(new SdlWindow());
  w->profile_ = profile;
  if (resizable) FitToDisplay(width, height);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
  if (resizable) flags |= SDL_WINDOW_RESIZABLE;
  const char* what = profile == GlProfile::kEs30 ? "OpenGL ES 3.0" : "OpenGL 3.3";
  // Smooth edges where the display can afford them; software rendering cannot.
  for (int samples : {VirtualDriver() ? 0 : 4, 0}) {
    SetContextAttributes(profile, samples);
    w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  width, height, flags);
    if (!w->window_) {
      result.error = std::string("window: no ") + what + " window: " + SDL_GetError();
      continue;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (w->context_) break;
    result.error = std::string("window: no ") + what + " context: " + SDL_GetError();
    SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
  }
  if (!w->context_) return result;
  result.error.clear();
  SDL_GL_MakeCurrent(w->window_, w->context_);
  std::string missing;
  if (!gl::Load(&GetGlProc, missing)) {
    result.error = std::string("window: the ") + what + " context lacks " + missing;
    return result;
  }
#if defined(__EMSCRIPTEN__)
  // The browser presents on its animation frames; SDL's swap interval would only re-time a
  // main loop that does not exist yet.
  w->vsync_ = true;
#else
  // Adaptive vsync first (a late frame tears instead of waiting a whole refresh), then plain.
  w->vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
#endif
  if (VirtualDriver()) w->vsync_ = false;  // nothing to wait for
  SDL_AddEventWatch(&SdlWindow::EventFilter, w.get());
  result.window = std::move(w);
  return result;
}

SdlWindow::~SdlWindow() {
  SDL_DelEventWatch(&SdlWindow::EventFilter, this);
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int SdlWindow::EventFilter(void* self, SDL_Event* event) {
  auto* w = static_cast<SdlWindow*>(self);
  if (!w->onPause) return 1;
  bool background = event->type == SDL_APP_WILLENTERBACKGROUND;
  bool foreground = event->type == SDL_APP_DIDENTERFOREGROUND;
#if defined(__EMSCRIPTEN__)
  // A page goes to the background by being hidden (another tab, the phone's home screen); SDL
  // reports it as the window hidden, from the browser's event, before the page stops.
  if (event->type == SDL_WINDOWEVENT) {
    background = background || event->window.event == SDL_WINDOWEVENT_HIDDEN;
    foreground = foreground || event->window.event == SDL_WINDOWEVENT_SHOWN;
  }
#endif
  // Only a pause is taken back: the window shown at start is no return from the background.
  if (background && !w->paused_) {
    w->paused_ = true;
    w->onPause(true);
  } else if (foreground && w->paused_) {
    w->paused_ = false;
    w->onPause(false);
  }
  return 1;
}

glm::ivec2 SdlWindow::size() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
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
    const bool overlay = onEvent && onEvent(e);
    switch (e.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (overlay || e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
          break;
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
        // A press that became a touch always ends as one, even over the overlay.
        if (!mouseDown_ || e.button.which == SDL_TOUCH_MOUSEID ||
            e.button.button != SDL_BUTTON_LEFT)
          break;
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
  SDL_GL_SwapWindow(window_);
}

void SdlWindow::ReadPixels(Image& out) const {
  const glm::ivec2 s = size();
  if (out.width != s.x || out.height != s.y) out.Resize(s.x, s.y);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl::ReadBuffer(GL_BACK);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, s.x, s.y, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
  // GL's rows run bottom to top; images run top to bottom.
  const size_t row = static_cast<size_t>(s.x) * 4;
  std::vector<uint8_t> swap(row);
  for (int y = 0; y < s.y / 2; ++y) {
    uint8_t* a = out.pixels.data() + row * y;
    uint8_t* b = out.pixels.data() + row * (s.y - 1 - y);
    std::memcpy(swap.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, swap.data(), row);
  }
  // The screen is opaque whatever blending left in the alpha channel.
  for (size_t i = 3; i < out.pixels.size(); i += 4)
    out.pixels[i] = 255;
  ++out.version;
}

bool SdlWindow::SaveScreenshot(const std::string& path, std::string& error) {
  Image shot;
  ReadPixels(shot);
  const std::string reason = WritePngChecked(path, shot);
  error = reason.empty() ? "" : path + ": cannot write screenshot: " + reason;
  return error.empty();
}

}  // namespace cs
