#pragma once
// Canvas: the root of a screen-space UI tree, scaled from the reference resolution to the screen.
//
// - The scale factor is the screen size over the reference resolution. `screenMatchMode` picks
//   how the two sides combine:
//   * MatchWidthOrHeight: taken in width (match 0), in height (match 1) or in between
//     (geometrically: 0.5 on a 720×960 screen against 1080×1920 gives sqrt(2/3 · 1/2)); at
//     match 0 the canvas is always 1080 wide and as tall as the screen's shape asks.
//   * Expand: the smaller of the two ratios, so the canvas is never smaller than the reference
//     in either direction: 1080 wide on tall phones (9:16 to 9:21), 1920 high on tablets and in
//     landscape. A layout that fits the reference rectangle fits every screen.
//   * Shrink: the larger of the two, so the canvas never exceeds the reference (content may be
//     cut on other shapes; for backgrounds that must fill).
//   The canvas's rectangle is the screen in reference units.
// - Screen size: world.input().screenSize(), read every frame (a resize takes effect at once).
// - The canvas drives its own Transform: world position at the screen's centre in pixels, scale
//   the scale factor, no rotation, so that UI objects' world positions are screen pixels (y up).
//   This holds wherever the canvas sits: at the root, inside a level or on a moving actor,
//   under parents scaled evenly on all axes.
// - Canvases draw in ascending `sortOrder`; equal orders draw in the order they were enabled.
//   A Canvas below another canvas is laid out as an ordinary child of the outer one.
// - Needs the UiSystem in the world (added before the UI is loaded); without one it does nothing.
// - World space (renderMode WorldSpace): the canvas is a flat panel in the 3D scene instead (a
//   health bar over an actor's head). Its own Transform is left alone and places it: the panel
//   lies in the object's local XY plane, one canvas unit is one local unit (scale the object to
//   set metres per unit), and its rectangle is its RectTransform's sizeDelta around the
//   object's origin. Its readable face looks down the object's -Z, the way a camera looking
//   along +Z sees it (a look-at that turns +Z to the camera needs a half turn about Y below it).
//   The renderer draws it in the 3D pass with the camera's view, depth-tested against the scene.
//   It takes no touches; the reference resolution and the match settings do not apply.

#include "engine/core/component.h"
#include "engine/core/field.h"

namespace cs {

class UiSystem;

enum class ScreenMatchMode : int32_t { kMatchWidthOrHeight, kExpand, kShrink };

template <>
struct EnumTraits<ScreenMatchMode> {
  static constexpr EnumEntry kEntries[] = {{"MatchWidthOrHeight", 0}, {"Expand", 1}, {"Shrink", 2}};
};

/// Where a canvas draws (see above).
enum class CanvasRenderMode : int32_t { kScreenSpace = 0, kWorldSpace = 1 };

template <>
struct EnumTraits<CanvasRenderMode> {
  static constexpr EnumEntry kEntries[] = {{"ScreenSpace", 0}, {"WorldSpace", 1}};
};

class Canvas final : public Component {
 public:
  CS_COMPONENT(Canvas)

  Vec2 referenceResolution{1080, 1920};  ///< [Units: px] [Limit: > 0]
  ScreenMatchMode screenMatchMode = ScreenMatchMode::kMatchWidthOrHeight;
  float matchWidthOrHeight = 0;  ///< [Limit: 0..1] MatchWidthOrHeight only: 0 width, 1 height
  int32_t sortOrder = 0;         ///< higher draws later (on top) and is hit first
  CanvasRenderMode renderMode = CanvasRenderMode::kScreenSpace;

  void DescribeFields(FieldVisitor& v) override;
  /// "scaleFactor" of the latest layout.
  void DescribeState(FieldVisitor& v) override;

  /// Screen px per reference unit of the latest layout (1 before the first).
  float scaleFactor() const { return scaleFactor_; }
  /// Screen px per reference unit for `screen` and `reference` sizes; 1 for empty sizes.
  static float ComputeScaleFactor(Vec2 screen, Vec2 reference, float matchWidthOrHeight);
  static float ComputeScaleFactor(Vec2 screen, Vec2 reference, ScreenMatchMode mode,
                                  float matchWidthOrHeight);
  /// This canvas's scale factor on a `screen` of that size (its mode and reference).
  float ScaleFactorFor(Vec2 screen) const {
    return ComputeScaleFactor(screen, referenceResolution, screenMatchMode, matchWidthOrHeight);
  }

  // ---- Called by the UI system -----------------------------------------------------------
  void SetScaleFactor(float s) { scaleFactor_ = s; }
  uint64_t enableSequence() const { return enableSequence_; }
  void SetEnableSequence(uint64_t n) { enableSequence_ = n; }

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  float scaleFactor_ = 1;
  uint64_t enableSequence_ = 0;
  UiSystem* system_ = nullptr;  // the system it signed in with, while enabled
};

}  // namespace cs
