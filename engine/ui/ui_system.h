#pragma once
// UiSystem: lays out the screen-space UI, runs its buttons and builds the draw list, once per
// frame in FramePhase::kRender.
//
// The module at a glance (each header states its own contract):
//   canvas.h          Canvas: reference resolution 1080×1920, width/height match, sort order
//   rect_transform.h  RectTransform: anchors, pivot, anchoredPosition, sizeDelta (y up)
//   graphic.h         Graphic: colour (tweenable), raycast target; base of the two below
//   ui_image.h        UiImage ("Image"): colour or sprite, simple or filled
//   text.h            Text: TrueType labels, nine-way alignment, wrap and truncation
//   button.h          Button: click rules, tints, onClick listeners and authored calls
//   canvas_group.h    CanvasGroup: alpha, interactable, blocksRaycasts for a subtree
//   layout_group.h    LayoutGroup: rows and columns of children
//   safe_area.h       SafeArea: keeps a subtree clear of notches and the home indicator
//   ui_assets.h       sprite and font names, files and fallbacks
//   ui_draw_list.h    what the renderer draws
//
// Setup: world.AddSystem(std::make_unique<UiSystem>(world, contentDir)) before the UI is loaded,
// and before the renderer, which reads drawList() later in the same phase.
//
// Each render phase, in this order:
// 1. Buttons: the primary touch's press and release this frame are tested against the UI as it
//    was laid out (and shown) at the end of the previous frame — what the player saw when
//    touching. Click handlers run here, after every component's update of the frame.
// 2. Layout and drawing: every enabled canvas, in sort order, walks its active subtree parent
//    first: rectangles from anchors, Transforms written, graphics appended to the draw list.
//    Changes made by click handlers show in this same frame. A frame in which nothing the layout
//    reads changed (see layout_inputs.h for how that is told) keeps the previous frame's draw
//    lists, hit list and rectangles instead.
//
// World-space canvases (Canvas::renderMode WorldSpace) are laid out in the same pass into a
// draw list of their own, in canvas units, with the matrix that places each in the world; the
// renderer draws it in the 3D pass. They take no part in pointer tests.
//
// Pointer tests (IsPointerOverUi, ButtonAt…) may be called at any time; they use the latest
// layout, skipping graphics that were disabled, deactivated or destroyed since then.
//
// Headless runs work the same: layout, hit tests and clicks need no renderer (the draw list is
// simply not drawn) and text layout needs only the font file.
//
// Memory: in the steady state a frame allocates nothing (the draw list and the hit list keep
// their capacity; text glyphs are rebuilt only when a text changes).

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/layout_inputs.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/ui_assets.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_painter.h"
#include "engine/ui/ui_rect.h"

namespace cs {

class Button;
class Canvas;
class Graphic;
class RectTransform;

/// One world-space canvas's share of UiWorldDrawList::list: the indices [firstIndex,
/// firstIndex + indexCount) of the list's batches (a batch may hold the end of one canvas and
/// the start of the next).
struct UiWorldCanvas {
  Mat4 model{1};  ///< canvas units (x right, y down, origin at the canvas's origin) to world
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

/// What world-space canvases draw this frame. Vertex positions are canvas units, y down.
struct UiWorldDrawList {
  UiDrawList list;
  std::vector<UiWorldCanvas> canvases;  ///< in drawing order
};

class UiSystem final : public WorldSystem {
 public:
  /// The pointer id that stands for the mouse: the primary touch's latest position (on desktop
  /// the mouse is the primary touch; on a phone, the finger playing).
  static constexpr int kMousePointer = -1;

  /// `contentDir` is where textures/ and fonts/ are found.
  UiSystem(World& world, std::string contentDir);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  void OnPhase(World& world, FramePhase phase) override;
  void OnShutdown(World& world) override;

  /// What to draw over the 3D scene this frame (filled in the render phase).
  const UiDrawList& drawList() const { return drawList_; }
  /// What to draw in the 3D scene this frame: the world-space canvases.
  const UiWorldDrawList& worldDrawList() const { return worldDrawList_; }
  UiAssets& assets() { return assets_; }

  /// The screen edges the device covers (SafeArea keeps its subtree clear of them); negative
  /// values count as 0. Takes effect at the next layout.
  void SetSafeArea(const SafeAreaInsets& insets) { safeArea_ = insets; }
  const SafeAreaInsets& safeArea() const { return safeArea_; }

  /// What the render phase does: buttons, then layout and the draw list.
  void Update();
  /// Layout and the draw list only (tests that need rectangles without running a frame).
  /// When nothing the layout reads changed since the previous one, its results are kept.
  void Layout();
  /// Makes the next Layout run whatever changed (for inputs it cannot see).
  void InvalidateLayout() { inputs_.Invalidate(); }
  /// How many layouts actually ran (the others found their inputs unchanged).
  uint64_t layoutsRun() const { return layoutsRun_; }

  /// True when the pointer is over a raycast-target graphic. `pointerId`: a finger id that is
  /// held, or that was the primary touch released this frame; or kMousePointer. Unknown or
  /// lifted fingers: false.
  bool IsPointerOverUi(int pointerId) const;
  /// The same test for a screen point. [Units: px, top-left origin, y down]
  bool IsScreenPointOverUi(Vec2 screenPx) const;
  /// The topmost raycast-target graphic under the point, or nullptr.
  Graphic* GraphicAt(Vec2 screenPx) const;
  /// The button a press at this point goes to, or nullptr (nothing there, or a graphic without
  /// a button above it swallows the press).
  Button* ButtonAt(Vec2 screenPx) const;

  // ---- Called by Canvas ------------------------------------------------------------------
  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);

 private:
  struct HitTarget {
    Ref<Graphic> graphic;
    Ref<Button> button;  // nearest enabled button on the graphic's object or above; may be null
    UiRect rect;
    UiAffine toScreen;
  };
  struct Inherited {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    Button* button = nullptr;
  };

  void ProcessPointer();
  void LayoutPass(bool force);
  // Records what a layout would read; true when it differs from the previous layout's.
  bool InputsChanged();
  void RecordNode(const RectTransform& rt);
  // The latest layout's hit list still names live graphics.
  bool HitsAlive() const;
  void SortCanvases();
  void LayoutCanvas(Canvas& canvas, Vec2 screen);
  void LayoutWorldCanvas(Canvas& canvas);
  void LayoutNode(RectTransform& rt, Inherited state);
  const HitTarget* TargetAt(Vec2 screenPx) const;
  // One warning per object that interrupts a UI tree.
  void WarnNotLaidOut(SceneObject& object);

  World& world_;
  UiAssets assets_;
  UiDrawList drawList_;
  UiPainter painter_{drawList_};
  UiWorldDrawList worldDrawList_;
  UiPainter worldPainter_{worldDrawList_.list};
  // While a world-space canvas is laid out: its painter, and world to canvas units.
  UiPainter* painting_ = &painter_;
  Mat4 worldToCanvas_{1};
  bool inWorld_ = false;
  std::vector<Canvas*> canvases_;  // enabled canvases; each removes itself when disabled
  std::vector<HitTarget> hits_;    // raycast targets in drawing order
  uint64_t nextSequence_ = 1;
  float screenHeight_ = 0;
  float canvasScale_ = 1;
  Ref<Button> pressed_;  // the button the primary touch went down on
  SafeAreaInsets safeArea_;
  std::vector<Ref<SceneObject>> warnedNoRect_;
  UiLayoutInputs inputs_;
  uint64_t layoutsRun_ = 0;
};

}  // namespace cs
