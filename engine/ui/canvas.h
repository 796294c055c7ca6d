#pragma once
// Canvas: the root of a screen-space UI tree, scaled from the reference resolution to the screen.
//
// - The scale factor is the screen size over the reference resolution, taken in width (match 0),
//   in height (match 1) or in between (geometrically: 0.5 on a 720×960 screen against 1080×1920
//   gives sqrt(2/3 · 1/2)). The canvas's rectangle is the screen in reference units, so at
//   match 0 it is always 1080 wide and as tall as the screen's shape asks.
// - Screen size: world.input().screenSize(), read every frame (a resize takes effect at once).
// - The canvas drives its own Transform: world position at the screen's centre in pixels, scale
//   the scale factor, no rotation, so that UI objects' world positions are screen pixels (y up).
//   This holds wherever the canvas sits: at the root, inside a level or on a moving actor (a
//   boss's health bar), under parents scaled evenly on all axes.
// - Canvases draw in ascending `sortOrder`; equal orders draw in the order they were enabled.
//   A Canvas below another canvas is laid out as an ordinary child of the outer one.
// - Needs the UiSystem in the world (added before the UI is loaded); without one it does nothing.

#include "engine/core/component.h"

namespace cs {

class UiSystem;

class Canvas final : public Component {
 public:
  CS_COMPONENT(Canvas)

  Vec2 referenceResolution{1080, 1920};  ///< [Units: px] [Limit: > 0]
  float matchWidthOrHeight = 0;          ///< [Limit: 0..1] 0: scale by width, 1: by height
  int32_t sortOrder = 0;                 ///< higher draws later (on top) and is hit first

  void DescribeFields(FieldVisitor& v) override;
  /// "scaleFactor" of the latest layout.
  void DescribeState(FieldVisitor& v) override;

  /// Screen px per reference unit of the latest layout (1 before the first).
  float scaleFactor() const { return scaleFactor_; }
  /// Screen px per reference unit for `screen` and `reference` sizes; 1 for empty sizes.
  static float ComputeScaleFactor(Vec2 screen, Vec2 reference, float matchWidthOrHeight);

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
