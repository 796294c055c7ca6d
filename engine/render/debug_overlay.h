#pragma once
// The developer overlay (Dear ImGui), drawn over everything in the render phase:
//
// - Hooks: diagnostics components (a frame-time read-out, a reset button) add a hook that runs
//   each frame with an `ImmediateGui` to draw labels and buttons in screen pixels.
// - Gizmo lines: the world-space segments queued in GizmoLines::Shared() this frame, drawn
//   through the main camera beneath every window, then cleared.
// - The inspector, toggled with F1: the scene tree, and the selected object's placement and its
//   components' described fields and live state (read-only), with a button for each command a
//   component offers (Component::commands); above the tree, every component of the scene that
//   offers commands is listed with its buttons (panels to show and hide, diagnostics switches).
//
// A closed overlay costs nothing: while the inspector is closed, no hook is registered and no
// gizmo line is queued, the render phase runs no ImGui frame at all (and the overlay wants no
// mouse events). Register a hook only while it has something to draw.
//
// Only a windowed run has one (find it with world.GetSystem<DebugOverlay>()); headless runs
// have none, so hooks simply never run. Register it after the renderer. Create it with the
// window's GL context current; one overlay per process (ImGui has one context).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

struct SDL_Window;
union SDL_Event;

namespace cs {

/// What an overlay hook may draw. Rectangles are (x, y, width, height) in screen pixels from
/// the top-left corner.
class ImmediateGui {
 public:
  enum class Align { kUpperLeft, kUpperRight };
  struct TextStyle {
    float fontSize = 13;  ///< [Units: px]
    Color color{1, 1, 1, 1};
    bool bold = false;
    Align align = Align::kUpperLeft;
  };
  virtual ~ImmediateGui() = default;
  /// Text inside `rect`; "\n" starts a new line.
  virtual void Label(const Vec4& rect, std::string_view text, const TextStyle& style) = 0;
  /// A push button; true on the frame it was clicked.
  virtual bool Button(const Vec4& rect, std::string_view label) = 0;
};

class DebugOverlay : public WorldSystem {
 public:
  using Hook = std::function<void(ImmediateGui&)>;

  struct Result;
  /// Sets ImGui up on the window. `es`: the context is OpenGL ES 3.0.
  static Result Create(SDL_Window* window, void* glContext, bool es);
  ~DebugOverlay() override;
  DebugOverlay(const DebugOverlay&) = delete;
  DebugOverlay& operator=(const DebugOverlay&) = delete;

  /// Feed every window event. True when the overlay wants the mouse (the pointer is over one of
  /// its windows or buttons), so the event is not a touch for the game. F1 toggles the inspector.
  bool ProcessEvent(const SDL_Event& event);

  void OnPhase(World& world, FramePhase phase) override;

  /// Returns an id for RemoveHook. Hooks run in the order they were added.
  int AddHook(Hook hook);
  void RemoveHook(int id);

  bool inspectorOpen() const { return inspectorOpen_; }
  /// Whether the latest render phase ran an ImGui frame (false while the overlay is closed).
  bool drewLastFrame() const { return drewLastFrame_; }
  void SetInspectorOpen(bool open) { inspectorOpen_ = open; }
  /// The object shown in the inspector (null when none or destroyed).
  SceneObject* selected() const { return selected_.get(); }
  void Select(SceneObject* object) { selected_ = object; }

 private:
  DebugOverlay() = default;
  void DrawInspector(World& world);
  void DrawCommands(SceneObject& object);
  void DrawCommandButtons(Component& component);
  void DrawTree(SceneObject& object);
  void DrawDetails(SceneObject& object);
  void DrawGizmoLines(World& world);

  struct HookEntry {
    int id;
    Hook hook;
    bool removed;
  };
  void Compact();

  std::vector<HookEntry> hooks_;
  std::vector<HookEntry> addedHooks_;  // added while the hooks ran
  bool runningHooks_ = false;
  int nextHookId_ = 1;
  Ref<SceneObject> selected_;
  bool inspectorOpen_ = false;
  bool initialised_ = false;
  bool drewLastFrame_ = false;
};

struct DebugOverlay::Result {
  std::unique_ptr<DebugOverlay> overlay;
  std::string error;
};

}  // namespace cs
