#include "game/ui/fader_controller.h"

#include <utility>

#include "engine/core/scene_object.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_image.h"

namespace curveshot {

namespace {
constexpr float kFadeSeconds = 1.0f;
}  // namespace

void FaderController::OnCreated() {
  img = object().GetComponent<cs::UiImage>();
}

void FaderController::FadeShow(std::function<void()> onComplete) {
  Fade(1, 0, std::move(onComplete));
}

void FaderController::FadeHide(std::function<void()> onComplete) {
  Fade(0, 1, std::move(onComplete));
}

void FaderController::Show() {
  object().SetActive(true);
}

void FaderController::Hide() {
  object().SetActive(false);
}

void FaderController::Fade(float from, float to, std::function<void()> onComplete) {
  cs::UiImage* image = img.get();
  if (!image) return;
  // The authored colour is the fader's colour: only alpha moves. A second fade started while one
  // runs is not cancelled; both write alpha until they end, the later one last.
  const cs::Color rgb = image->color;
  cs::Tween tween = cs::Tweens(world()).To([from] { return from; },
                                           [image = img, rgb](float alpha) {
                                             if (cs::UiImage* target = image.get())
                                               target->color = {rgb.r, rgb.g, rgb.b, alpha};
                                           },
                                           to, kFadeSeconds);
  tween.SetTarget(*this);
  if (onComplete) tween.OnComplete(std::move(onComplete));
}

}  // namespace curveshot
