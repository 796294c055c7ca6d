#pragma once
// Show/hide elements: components that bring a UI element in and out by tweening one property
// between an authored hide value and show value. Panels hold arrays of them, call Show()/Hide()
// on each and wait for the longest Duration.
//
//   member    property                         Show()            Hide()            easing
//   UIMove    anchored position (x, y, local z) _HidePos→_ShowPos _ShowPos→_HidePos linear
//   UIScale   local scale                      _HidePos→_ShowPos _ShowPos→_HidePos out-expo
//   UIFade    image colour                     activate, hide→show   show→hide     linear
//
// - "a→b": the element jumps to a and plays to b over Duration seconds of game time (scaled).
// - Creation takes the target from the element's own object and plays a first tween from the
//   current state to the show value, so an element starts shown.
// - UIMove and UIScale make a new tween per call and leave one still running alone: it keeps
//   writing until it ends. UIFade keeps one tween: a new Show or Hide replaces the running one.
// - UIFade.Hide() fades to the hide colour and leaves the object active (a panel that hides it
//   deactivates the panel; its elements only fade).
// - Destroying an element stops its tweens without completing them.
// - No element keeps a shown/hidden flag: its state is what its last tween left.

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace cs {
class RectTransform;
class UiImage;
}  // namespace cs

namespace curveshot {

class UIElementAnim : public cs::Component {
 public:
  /// For references to any show/hide element (a panel's element list).
  static constexpr std::string_view kTypeName = "UIElementAnim";

  float m_duration = 0.2f;  ///< [Units: s] length of each show or hide
  cs::Tween m_tweener;      ///< the latest tween; not authored

  float Duration() const { return m_duration; }
  void SetDuration(float duration) { m_duration = duration; }
  const cs::Tween& Tweener() const { return m_tweener; }
  void SetTweener(cs::Tween tween) { m_tweener = tween; }

  virtual void Show() = 0;
  virtual void Hide() = 0;

  void DescribeFields(cs::FieldVisitor& v) override;

 protected:
  void OnDestroyed() override;
};

/// Shared by UIMove and UIScale: a pair of vectors, copied into the live pair on creation.
class UIVectorAnim : public UIElementAnim {
 public:
  cs::Vec3 m_hidePos{0};
  cs::Vec3 m_showPos{0};
  cs::Ref<cs::RectTransform> m_curTrf;  ///< the element's own; taken on creation

  const cs::Vec3& _HidePos() const { return hidePos_; }
  const cs::Vec3& _ShowPos() const { return showPos_; }
  void Set_HidePos(const cs::Vec3& p) { hidePos_ = p; }
  void Set_ShowPos(const cs::Vec3& p) { showPos_ = p; }

  void Show() override { Play(hidePos_, showPos_); }
  void Hide() override { Play(showPos_, hidePos_); }
  void DescribeFields(cs::FieldVisitor& v) override;

 protected:
  void OnCreated() override;
  /// Jumps to `from` and plays to `to`; stored in Tweener.
  virtual void Play(const cs::Vec3& from, const cs::Vec3& to) = 0;
  /// The first tween, from where the element is to the show value.
  virtual void PlayToShow() = 0;

 private:
  cs::Vec3 hidePos_{0};
  cs::Vec3 showPos_{0};
};

class UIMove final : public UIVectorAnim {
 public:
  CS_COMPONENT(UIMove)

 protected:
  void Play(const cs::Vec3& from, const cs::Vec3& to) override;
  void PlayToShow() override;

 private:
  void Animate(const cs::Vec3& from, const cs::Vec3& to);
};

class UIScale final : public UIVectorAnim {
 public:
  CS_COMPONENT(UIScale)

 protected:
  void Play(const cs::Vec3& from, const cs::Vec3& to) override;
  void PlayToShow() override;
};

class UIFade final : public UIElementAnim {
 public:
  CS_COMPONENT(UIFade)

  cs::Color m_hideValue{1, 1, 1, 0};
  cs::Color m_showValue{1, 1, 1, 1};
  cs::Ref<cs::UiImage> m_curImg;  ///< the element's own; taken on creation

  void Show() override;
  void Hide() override;
  void DescribeFields(cs::FieldVisitor& v) override;

 protected:
  void OnCreated() override;

 private:
  void FadeTo(const cs::Color& to);
};

}  // namespace curveshot
