#pragma once
// SafeArea: keeps a UI subtree inside the part of the screen that no notch, camera hole or home
// indicator covers.
//
// - Put it on an object that would otherwise cover the whole screen (a full-screen child of a
//   canvas, or of a full-screen panel). Each layout then drives its RectTransform: anchors at
//   the safe rectangle, sizeDelta and anchoredPosition 0 (those fields are the component's to
//   set). Its children lay out inside the safe rectangle as they would inside the screen.
// - The insets are the UI system's (UiSystem::SetSafeArea), in screen pixels, so they follow a
//   resize at once. The program sets them from --safe-area or from the platform where it
//   reports them; zero insets leave the object covering its parent.
// - Edges can be left out one by one (`top`, `bottom`, `left`, `right`): a bar that should run
//   under the home indicator keeps only `top`.
// - The screen's safe rectangle is mapped into the parent's rectangle, so any unrotated parent
//   works; the result is clamped to the parent. Under a world-space canvas the object simply
//   covers its parent.

#include "engine/core/component.h"

namespace cs {

class RectTransform;
class UiSystem;
struct UiRect;

/// Screen edges that the device draws over. [Units: screen px] [Limit: >= 0] [Default: 0]
struct SafeAreaInsets {
  float top = 0;
  float bottom = 0;
  float left = 0;
  float right = 0;
  bool operator==(const SafeAreaInsets&) const = default;
};

class SafeArea final : public Component {
 public:
  CS_COMPONENT(SafeArea)

  bool top = true;  ///< keep clear of the top inset
  bool bottom = true;
  bool left = true;
  bool right = true;

  void DescribeFields(FieldVisitor& v) override;

  /// Sets `rt`'s anchors for its parent's rectangle `parentRect`. Called by the RectTransform
  /// before each layout of this object.
  void Drive(RectTransform& rt, const UiRect& parentRect) const;

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  UiSystem* system_ = nullptr;  // where the insets come from, while enabled
};

}  // namespace cs
