#pragma once
// FaderController: the full-screen image that covers the scene while a level is exchanged.
// Only its alpha is tweened (1 s, scaled time); the caller shows and hides it.

#include <functional>

#include "engine/core/component.h"

namespace cs {
class UiImage;
}

namespace curveshot {

class FaderController : public cs::Component {
 public:
  CS_COMPONENT(FaderController)

  cs::Ref<cs::UiImage> img;  ///< taken on creation from this object

  /// Alpha 1 -> 0 over 1 s, then `onComplete` (may be empty).
  void FadeShow(std::function<void()> onComplete);
  /// Alpha 0 -> 1 over 1 s, then `onComplete` (may be empty).
  void FadeHide(std::function<void()> onComplete);
  void Show();
  void Hide();

 protected:
  void OnCreated() override;

 private:
  void Fade(float from, float to, std::function<void()> onComplete);
};

}  // namespace curveshot
