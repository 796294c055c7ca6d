#pragma once
// CanvasGroup: alpha and input switches for a whole UI subtree (fade a panel with its contents,
// make a screen non-interactive while it animates).
//
// - Nested groups multiply their alphas; either group turning interaction or raycasts off turns
//   it off for the subtree.
// - Tweenable through ColorTweenTarget: a Fade changes `alpha`, other channels are ignored.

#include "engine/core/component.h"
#include "engine/tween/color_tween_target.h"

namespace cs {

class CanvasGroup final : public Component, public ColorTweenTarget {
 public:
  CS_COMPONENT(CanvasGroup)

  float alpha = 1;             ///< [Limit: 0..1] multiplies every graphic's alpha below
  bool interactable = true;    ///< false: the buttons below do not press or click
  bool blocksRaycasts = true;  ///< false: touches pass through the graphics below

  void DescribeFields(FieldVisitor& v) override {
    Field(v, "alpha", alpha);
    Field(v, "interactable", interactable);
    Field(v, "blocksRaycasts", blocksRaycasts);
  }

  Color GetTweenColor() const override { return {1, 1, 1, alpha}; }
  void SetTweenColor(const Color& c) override { alpha = c.a; }

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
};

}  // namespace cs
