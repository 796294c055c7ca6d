#pragma once
// Graphic: the base of everything a UI object draws (images, texts).
//
// - One graphic per object: a second one on the same object is reported and not drawn.
// - Drawn while enabled on an active object under an active canvas, in hierarchy order (a parent
//   before its children, children in sibling order), tinted by the canvas groups above it and by
//   the button on its own object.
// - `raycastTarget` graphics are what touches hit: they make IsPointerOverUi true and route
//   presses to the nearest button on their object or above it. Alpha does not matter, so a
//   transparent full-screen image still blocks the buttons behind it (clear its raycastTarget
//   to let touches through).
// - Colour and alpha are tweenable (ColorTweenTarget); tweens, game code and templates all write
//   the same `color`.

#include "engine/core/component.h"
#include "engine/tween/color_tween_target.h"
#include "engine/ui/layout_inputs.h"
#include "engine/ui/ui_painter.h"
#include "engine/ui/ui_rect.h"

namespace cs {

class RectTransform;
class UiAssets;

/// What a graphic needs to draw itself this frame.
struct UiPaintContext {
  UiPainter& painter;
  UiAssets& assets;
  const UiRect& rect;        ///< the object's local rect (reference units, y up, pivot origin)
  const UiAffine& toScreen;  ///< local space to screen pixels
  Color tint;                ///< canvas groups' alpha and the button state, times `color`
  float canvasScale;         ///< screen px per reference unit of the canvas
};

class Graphic : public Component, public ColorTweenTarget {
 public:
  Color color;                ///< multiplied with the texels; white by default
  bool raycastTarget = true;  ///< hit by touches (see above)

  const Color& GetColor() const { return color; }
  void SetColor(const Color& c) { color = c; }
  /// Changes only the alpha; red, green and blue stay.
  void SetAlpha(float alpha) { color.a = alpha; }
  Color GetTweenColor() const override { return color; }
  void SetTweenColor(const Color& c) override { color = c; }

  /// The object's RectTransform (there is one from creation on).
  RectTransform* rectTransform() const;

  /// Appends this graphic's triangles for the frame.
  virtual void Paint(UiPaintContext& context) = 0;
  /// Records every field Paint reads besides the context (see layout_inputs.h). `color` and
  /// `raycastTarget` are recorded by the UI system. A type that does not override this is
  /// drawn again every frame.
  virtual void RecordLayoutInputs(UiLayoutInputs& inputs) const { inputs.MarkUnknown(); }

 protected:
  /// "color" and "raycastTarget", for the derived classes' DescribeFields.
  void DescribeGraphicFields(FieldVisitor& v);
  // Derived classes that override these call them first.
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
};

}  // namespace cs
