#pragma once
// The desktop window: SDL2 window, a 2D renderer, and device input turned into touches.
//
// - Mouse left button = finger 0; SDL finger events = fingers 1.. in pixels. Mouse events that SDL
//   synthesises from touches are dropped, so a tap is never seen twice.
// - Going to the background (SDL_APP_WILLENTERBACKGROUND) calls the pause callback from SDL's
//   event filter, before the event is queued: on a phone the app may be killed right after, and
//   a queued event would never be read.
// - SDL's own SIGINT handler is switched off; the program installs its own.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace cs {

struct DeviceTouch {
  enum class Kind { kDown, kMove, kUp };
  Kind kind;
  int fingerId;
  glm::vec2 px;  ///< [Units: px] from the window's top-left corner
};

class SdlWindow {
 public:
  struct Result;
  /// Opens a `width` x `height` window. `resizable` is off while recording, so that a replay
  /// sees the same pixels. Error: "window: <SDL's reason>".
  static Result Open(const std::string& title, int width, int height, bool resizable);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  /// Called with true when the app goes to the background, false when it is back.
  std::function<void(bool)> onPause;

  /// Reads pending events into `touches` (cleared first). False once the window was closed.
  bool PumpEvents(std::vector<DeviceTouch>& touches);
  /// [Units: px] current drawable size.
  glm::ivec2 size() const;
  SDL_Renderer* renderer() const { return renderer_; }
  void Present();
  /// Writes what was last drawn as a PNG. Error text names the file.
  bool SaveScreenshot(const std::string& path, std::string& error);

 private:
  SdlWindow() = default;
  static int EventFilter(void* self, SDL_Event* event);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool mouseDown_ = false;
};

struct SdlWindow::Result {
  std::unique_ptr<SdlWindow> window;
  std::string error;
};

/// True when some display (X11, Wayland or an explicit SDL video driver) looks available.
bool DisplayAvailable();

}  // namespace cs
