#pragma once
// The desktop window: an SDL2 window with an OpenGL context, and device input turned into
// touches.
//
// - Portrait by default (the game is laid out on a 1080×1920 canvas). A resizable window that
//   does not fit the screen is scaled down to fit, keeping its shape. High-DPI aware: sizes
//   and touch positions are in drawable pixels.
// - The context is OpenGL 3.3 core (or ES 3.0 when asked), double-buffered with a depth buffer;
//   gl::Load has run when Open returns. Swaps wait for the display's refresh when it can.
// - Mouse left button = finger 0; SDL finger events = fingers 1.. in pixels. Mouse events that SDL
//   synthesises from touches are dropped, so a tap is never seen twice. Input decides what a
//   second finger does (the multi-touch switch).
// - Going to the background (SDL_APP_WILLENTERBACKGROUND) calls the pause callback from SDL's
//   event watch, before the event is queued: on a phone the app may be killed right after, and
//   a queued event would never be read.
// - SDL's own SIGINT handler is switched off; the program installs its own.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/asset/image.h"

struct SDL_Window;
union SDL_Event;

namespace cs {

struct DeviceTouch {
  enum class Kind { kDown, kMove, kUp };
  Kind kind;
  int fingerId;
  glm::vec2 px;  ///< [Units: px] from the window's top-left corner
};

enum class GlProfile { kCore33, kEs30 };

class SdlWindow {
 public:
  struct Result;
  /// Opens a `width` x `height` window with a GL context. `resizable` is off while recording, so
  /// that a replay sees the same pixels. Errors: "window: <SDL's reason>" (no video at all), or
  /// "window: no OpenGL 3.3 window/context: <SDL's reason>".
  static Result Open(const std::string& title, int width, int height, bool resizable,
                     GlProfile profile = GlProfile::kCore33);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  /// Called with true when the app goes to the background, false when it is back.
  std::function<void(bool)> onPause;
  /// Sees every event first (the developer overlay); returning true keeps a mouse event from
  /// becoming a touch (the pointer is over the overlay).
  std::function<bool(const SDL_Event&)> onEvent;

  /// Reads pending events into `touches` (cleared first). False once the window was closed.
  bool PumpEvents(std::vector<DeviceTouch>& touches);
  /// [Units: px] current drawable size.
  glm::ivec2 size() const;
  /// Shows the frame drawn since the last Present.
  void Present();
  /// True when Present waits for the display (then no extra pacing is needed).
  bool vsync() const { return vsync_; }
  bool es() const { return profile_ == GlProfile::kEs30; }
  SDL_Window* handle() const { return window_; }
  void* glContext() const { return context_; }

  /// Copies the back buffer (what was drawn since the last Present) into `out`, top row first.
  void ReadPixels(Image& out) const;
  /// Writes the back buffer as a PNG; call before Present. Every write is checked: false when
  /// the file could not be written whole, with `error` = "<path>: cannot write screenshot:
  /// <reason>".
  bool SaveScreenshot(const std::string& path, std::string& error);

 private:
  SdlWindow() = default;
  static int EventFilter(void* self, SDL_Event* event);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  GlProfile profile_ = GlProfile::kCore33;
  bool mouseDown_ = false;
  bool vsync_ = false;
  bool paused_ = false;  // onPause(true) sent and not yet taken back
};

struct SdlWindow::Result {
  std::unique_ptr<SdlWindow> window;
  std::string error;
};

/// True when some display (X11, Wayland or an explicit SDL video driver) looks available.
bool DisplayAvailable();

}  // namespace cs
