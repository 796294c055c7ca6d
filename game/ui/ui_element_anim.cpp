/*
 * Animates UI elements between a hide value and a show value by position, scale or colour.
 * Creation looks up the target on the element's own object and at once plays towards the show
 * value. Later Show() and Hide() calls set the start value directly and then tween to the other
 * one, keeping the newest tween in m_tweener.
 */
#include "game/ui/ui_element_anim.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"

namespace curveshot {

// ---- UIElementAnim ---------------------------------------------------------------------------

void UIElementAnim::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "m_duration", m_duration);
}

void UIElementAnim::OnDestroyed() {
  // Two kills are needed because UIMove names the component as its tween's target, while UIScale
  // tweens the Transform.
  if (cs::TweenSystem* tweens = world().GetSystem<cs::TweenSystem>()) {
    tweens->KillTarget(transform());
    tweens->KillTarget(*this);
  }
}

// ---- UIMove and UIScale ----------------------------------------------------------------------

void UIVectorAnim::DescribeFields(cs::FieldVisitor& v) {
  UIElementAnim::DescribeFields(v);
  Field(v, "m_hidePos", m_hidePos);
  Field(v, "m_showPos", m_showPos);
}

void UIVectorAnim::OnCreated() {
  m_curTrf = object().GetComponent<cs::RectTransform>();
  // The live pair must be filled before PlayToShow(), which reads _ShowPos(). Later Set_ calls
  // change only this pair and leave the authored values alone.
  hidePos_ = m_hidePos;
  showPos_ = m_showPos;
  PlayToShow();
}

void UIMove::Animate(const cs::Vec3& from, const cs::Vec3& to) {
  cs::RectTransform* rect = m_curTrf.get();
  if (!rect) return;
  cs::Ref<cs::RectTransform> target(rect);
  // A plain 0 → 1 tween that places the element on the line: the anchored position is not a
  // Transform property, and the layout writes the Transform from it.
  m_tweener = cs::Tweens(world())
                  .To([] { return 0.0f; },
                      [target, from, to](float t) {
                        // Going from x = -200 to 0, t = 0.25 places the element at -150.
                        if (cs::RectTransform* r = target.get())
                          r->SetAnchoredPosition3D(glm::mix(from, to, t));
                      },
                      1, m_duration)
                  .SetEase(cs::Ease::kLinear)
                  .SetTarget(*this);
}

void UIMove::Play(const cs::Vec3& from, const cs::Vec3& to) {
  // Puts the element at the start at once, without waiting for the tween's first write.
  if (cs::RectTransform* rect = m_curTrf.get()) rect->SetAnchoredPosition3D(from);
  Animate(from, to);
}

void UIMove::PlayToShow() {
  if (const cs::RectTransform* rect = m_curTrf.get())
    Animate(rect->anchoredPosition3D(), _ShowPos());
}

void UIScale::Play(const cs::Vec3& from, const cs::Vec3& to) {
  transform().SetLocalScale(from);
  m_tweener = cs::Tweens(world()).Scale(transform(), to, m_duration).SetEase(cs::Ease::kOutExpo);
}

// Gives the tween only an end value, so it grows or shrinks from the current scale without a jump.
void UIScale::PlayToShow() {
  m_tweener =
      cs::Tweens(world()).Scale(transform(), _ShowPos(), m_duration).SetEase(cs::Ease::kOutExpo);
}

// ---- UIFade ----------------------------------------------------------------------------------

void UIFade::DescribeFields(cs::FieldVisitor& v) {
  UIElementAnim::DescribeFields(v);
  Field(v, "m_hideValue", m_hideValue);
  Field(v, "m_showValue", m_showValue);
}

void UIFade::OnCreated() {
  m_curImg = object().GetComponent<cs::UiImage>();
  FadeTo(m_showValue);
}

void UIFade::FadeTo(const cs::Color& to) {
  cs::UiImage* image = m_curImg.get();
  if (!image) return;
  // One fade at a time: a finished tween has left the system, a running one is replaced, so the
  // element is always replayable.
  m_tweener.Kill();
  m_tweener = cs::Tweens(world()).Tint(*image, to, m_duration).SetEase(cs::Ease::kLinear);
}

void UIFade::Show() {
  object().SetActive(true);
  // FadeTo() takes no start value, so this assignment is what makes the fade begin at the hide
  // colour.
  if (cs::UiImage* image = m_curImg.get()) image->color = m_hideValue;
  FadeTo(m_showValue);
}

void UIFade::Hide() {
  if (cs::UiImage* image = m_curImg.get()) image->color = m_showValue;
  FadeTo(m_hideValue);
}

}  // namespace curveshot
