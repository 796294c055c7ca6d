#pragma once
// Button: a click when a touch is released over the same button it was pressed on.
//
// Behaviour (the UI system drives it in its render phase, from the primary touch — the mouse on
// desktop, finger 0 of a script):
// - A press lands on the topmost raycast-target graphic under the touch and goes to the nearest
//   enabled Button on that graphic's object or its ancestors. A graphic without such a button
//   swallows the press (a panel over a button blocks it).
// - The click fires on release when the release lands on the same button and the button is
//   interactable at both ends. Press inside and release outside, press outside and release inside,
//   or a button made non-interactable, disabled or deactivated in between: no click.
// - While held over its button, the graphic on the button's object is tinted `pressedColor`
//   (`disabledColor` when not interactable). The tint multiplies the graphic's own colour, which
//   stays as game code and tweens set it.
// - A click runs the authored calls first (SendMessage of `onClickMethods[i]` to
//   `onClickTargets[i]`, for calls wired in templates), then the `onClick` listeners.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/ui_event.h"

namespace cs {

class Button final : public Component {
 public:
  CS_COMPONENT(Button)

  bool interactable = true;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  /// Objects whose components are called by name on a click, paired by index with the methods:
  /// "onClickTargets": ["UI/Win"], "onClickMethods": ["OnContinue"].
  std::vector<Ref<SceneObject>> onClickTargets;
  std::vector<std::string> onClickMethods;

  /// Game code subscribes here: button.onClick.AddListener([this] { Next(); }).
  UiEvent onClick;

  void DescribeFields(FieldVisitor& v) override;
  /// "pressed": held down with the touch over it.
  void DescribeState(FieldVisitor& v) override;

  /// Interactable, enabled, on an active object, and no canvas group above turns it off.
  bool IsInteractable() const;
  /// Held down by the touch, which is over it.
  bool pressed() const { return pressed_; }
  /// The tint for the graphic on this object in its current state.
  const Color& currentTint() const;

  /// Does what a click does (authored calls, then listeners), now. Does not check interactable.
  void Click();

  // ---- Called by the UI system -------------------------------------------------------------
  /// A press began on this button; disabling or deactivating it cancels the press.
  void BeginPress() { armed_ = true, pressed_ = true; }
  void EndPress() { armed_ = false, pressed_ = false; }
  /// The press that began here still counts.
  bool pressArmed() const { return armed_; }
  void SetPressed(bool pressed) { pressed_ = pressed; }
  void SetGroupInteractable(bool allowed) { groupAllows_ = allowed; }

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  bool pressed_ = false;
  bool armed_ = false;
  bool groupAllows_ = true;
};

}  // namespace cs
