/*
 * Carries out clicks and picks the tint that matches the button's state. While enabled, the button
 * is registered in its object's RectTransform; disabling it withdraws that entry and ends the
 * press. The press flags are set from outside through BeginPress, SetPressed and EndPress, and
 * nothing here decides whether a release counts as a click.
 */
#include "engine/ui/button.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"

namespace cs {

void Button::DescribeFields(FieldVisitor& v) {
  Field(v, "interactable", interactable);
  Field(v, "normalColor", normalColor);
  Field(v, "pressedColor", pressedColor);
  Field(v, "disabledColor", disabledColor);
  Field(v, "onClickTargets", onClickTargets);
  Field(v, "onClickMethods", onClickMethods);
}

void Button::DescribeState(FieldVisitor& v) {
  Field(v, "pressed", pressed_);
}

bool Button::IsInteractable() const {
  return interactable && groupAllows_ && isActiveAndEnabled();
}

const Color& Button::currentTint() const {
  if (!IsInteractable()) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

void Button::Click() {
  // With three targets and two methods, two calls are made. A call that fails is logged and the
  // remaining ones still run, as do the listeners.
  const size_t calls = std::min(onClickTargets.size(), onClickMethods.size());
  for (size_t i = 0; i < calls; ++i) {
    SceneObject* target = onClickTargets[i].get();
    const std::string& method = onClickMethods[i];
    if (!target) {
      log::Error("UI: [{}] click: the target of '{}' is missing or destroyed", object().Path(),
                 method);
    } else if (!target->SendMessage(method)) {
      log::Error("UI: [{}] click: no component of '{}' answers '{}'", object().Path(),
                 target->Path(), method);
    }
  }
  onClick.Invoke();
}

void Button::OnCreated() {
  RequireRectTransform(object());
  if (onClickTargets.size() != onClickMethods.size())
    log::Error(
        "UI: [{}] has {} onClickTargets and {} onClickMethods; they pair by index, the extra "
        "ones are ignored",
        object().Path(), onClickTargets.size(), onClickMethods.size());
}

void Button::OnEnabled() {
  RectTransform& rt = RequireRectTransform(object());
  // The first button to enable keeps the slot; a second one on the same object doesn't displace
  // it.
  if (!rt.button_) rt.button_ = this;
}

void Button::OnDisabled() {
  EndPress();
  auto* rt = object().GetComponent<RectTransform>();
  // Cleared only by its holder, so disabling a second button leaves the first registered.
  if (rt && rt->button_ == this) rt->button_ = nullptr;
}

}  // namespace cs
