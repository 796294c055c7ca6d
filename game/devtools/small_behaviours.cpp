/*
 * Gives scene objects small reactions to frame hooks: HideByTime and StaticBatchingInStart each
 * schedule one delayed call on their first frame, while VisibleEvent and ProcessLook look at the
 * scene again in every late update. The delayed calls capture a cs::Ref instead of a bare pointer
 * and test it when they fire, so a component that is gone by then is skipped.
 */
#include "game/devtools/small_behaviours.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/static_batching.h"
#include "engine/tween/tween_system.h"

namespace curveshot {

// ---- HideByTime ------------------------------------------------------------------------------

void HideByTime::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "_timeHide", _timeHide);
}

void HideByTime::OnFirstFrame() {
  cs::Ref<HideByTime> self(this);
  cs::Tweens(world())
      .DelayedCall(_timeHide,
                   [self] {
                     // Goes out by name and comes back through OnMessage, which must keep
                     // accepting exactly this text.
                     if (HideByTime* h = self.get()) h->object().SendMessage("HideObject");
                   })
      .SetTarget(*this);
}

bool HideByTime::OnMessage(std::string_view method) {
  if (method != "HideObject") return false;
  HideObject();
  return true;
}

void HideByTime::HideObject() {
  object().SetActive(false);
}

// ---- VisibleEvent ----------------------------------------------------------------------------

void VisibleEvent::OnLateUpdate() {
  const cs::Renderer* renderer = object().GetComponent<cs::Renderer>();
  const bool visible = renderer && renderer->isVisible();
  // Fires only on the change from seen to unseen: for visibility no, yes, yes, no, no it fires
  // once, at the fourth check. A missing renderer counts as unseen.
  if (wasVisible_ && !visible) OnBecameInvisible();
  wasVisible_ = visible;
}

void VisibleEvent::OnBecameInvisible() {
  if (_myAction) _myAction();
}

// ---- ProcessLook -----------------------------------------------------------------------------

void ProcessLook::OnLateUpdate() {
  // Without a main camera the object keeps its last rotation.
  if (const cs::Camera* camera = cs::Camera::Main(world()))
    transform().LookAt(camera->transform().position());
}

// ---- StaticBatchingInStart -------------------------------------------------------------------

void StaticBatchingInStart::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "_delayStart", _delayStart);
}

void StaticBatchingInStart::OnFirstFrame() {
  cs::Ref<StaticBatchingInStart> self(this);
  cs::Tweens(world())
      .DelayedCall(_delayStart,
                   [self] {
                     if (StaticBatchingInStart* s = self.get())
                       s->batchesMade_ =
                           cs::CombineStaticBatches(s->object(), /*onlyMarkedStatic=*/true);
                   })
      .SetIgnoreTimeScale()
      .SetTarget(*this);
}

}  // namespace curveshot
