// Reading start values from targets and writing tweened values back, per kind of tween.
#include <algorithm>
#include <cmath>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/tween/color_tween_target.h"
#include "engine/tween/tween_slot.h"
#include "engine/tween/tween_system.h"

namespace cs {
namespace {

// The cast is unchecked, so call this only for kinds whose target is a SceneObject; tint, fade and
// float go through `slot.color` or the getter and setter instead.
Transform& TransformOf(const TweenSlot& slot) {
  return static_cast<SceneObject*>(slot.target.target())->transform();
}

Vec4 FromColor(const Color& c) {
  return {c.r, c.g, c.b, c.a};
}

// Scalars travel in x, where ApplyValue picks them up again. Rotations, paths and shakes don't
// come through here: CaptureStart handles them before it reads a value.
Vec4 ReadValue(const TweenSlot& slot) {
  switch (slot.kind) {
    case TweenKind::kMove:
      return Vec4(TransformOf(slot).position(), 0);
    case TweenKind::kMoveLocal:
      return Vec4(TransformOf(slot).localPosition(), 0);
    case TweenKind::kScale:
      return Vec4(TransformOf(slot).localScale(), 0);
    case TweenKind::kTint:
      return FromColor(slot.color->GetTweenColor());
    case TweenKind::kFade:
      return Vec4(slot.color->GetTweenColor().a, 0, 0, 0);
    case TweenKind::kFloat:
      return Vec4(slot.getter ? slot.getter() : 0.0f, 0, 0, 0);
    default:
      return Vec4(0);
  }
}

// The rotation from `a` to `b` the short way, stored as an axis and angle from `a` so that
// incremental loops can keep turning past b.
void SetArc(TweenSlot& slot, const Quat& a, const Quat& b) {
  slot.startRotation = glm::normalize(a);
  Quat d = glm::inverse(slot.startRotation) * glm::normalize(b);
  // q and -q are the same rotation, and w >= 0 picks the one of at most half a turn. A 270° turn
  // has w = cos 135° = -0.71; negated, it becomes 90° the other way.
  if (d.w < 0) d = -d;
  const Vec3 v(d.x, d.y, d.z);
  const float sinHalf = glm::length(v);
  // Too short to divide by; with a zero angle, whichever axis is stored gives no turn.
  if (sinHalf < 1e-7f) {
    slot.rotationAngle = 0;
    slot.rotationAxis = kUp;
    return;
  }
  slot.rotationAngle = 2 * std::atan2(sinHalf, d.w);
  slot.rotationAxis = v / sinHalf;
}

void CaptureRotation(TweenSlot& slot) {
  const Transform& t = TransformOf(slot);
  const Quat current = slot.kind == TweenKind::kRotate ? t.rotation() : t.localRotation();
  // Relative Euler angles stay as angles, because a quaternion forgets whole turns: a relative
  // full turn would become an arc of zero and nothing would move.
  slot.additiveEuler = slot.relative && slot.eulerGiven;
  if (slot.additiveEuler) {
    const Vec4 euler(EulerFromQuat(current), 0);
    slot.start = slot.from ? euler + slot.given : euler;
    slot.end = slot.from ? euler : euler + slot.given;
    return;
  }
  // Multiplying on the right turns about the object's own, already rotated axes.
  const Quat target = slot.relative ? current * slot.givenRotation : slot.givenRotation;
  if (slot.from)
    SetArc(slot, target, current);
  else
    SetArc(slot, current, target);
}

Quat RotationAt(const TweenSlot& slot, float k) {
  if (slot.additiveEuler) return QuatFromEuler(Vec3(glm::mix(slot.start, slot.end, k)));
  // k may exceed 1 in incremental loops: a 90° arc at k = 2.5 stands at 225°.
  return slot.startRotation * glm::angleAxis(slot.rotationAngle * k, slot.rotationAxis);
}

// `points[0]` is reserved for the current position, so the list must not be empty and the given
// waypoints begin at index 1. Relative waypoints are shifted in place, so a second capture of the
// same list would shift them again.
void CapturePath(TweenSlot& slot) {
  const Transform& t = TransformOf(slot);
  const Vec3 current = slot.kind == TweenKind::kPath ? t.position() : t.localPosition();
  if (slot.relative)
    for (size_t i = 1; i < slot.points.size(); ++i)
      slot.points[i] += current;
  slot.points[0] = current;
  slot.path.Build(slot.points, slot.resolution);
}

// `e` covers a single pass; the loop shift is added separately, as the path itself ends at its
// last point. With ends 4 units apart, loop 2 is shifted by 8.
void ApplyPath(TweenSlot& slot, float e, int loop, bool backwards) {
  Vec3 dir;
  Vec3 p =
      slot.path.PointAt(e * slot.path.length(), slot.lookAt ? &dir : nullptr, &slot.pathCursor);
  if (slot.loopType == LoopType::kIncremental)
    p += (slot.points.back() - slot.points.front()) * static_cast<float>(loop);
  Transform& t = TransformOf(slot);
  const bool world = slot.kind == TweenKind::kPath;
  if (world)
    t.SetPosition(p);
  else
    t.SetLocalPosition(p);
  // `dir` is filled only when lookAt is set, so that test has to come first. A zero direction
  // gives nothing to face and leaves the rotation alone.
  if (!slot.lookAt || glm::dot(dir, dir) == 0) return;
  // The tangent runs towards the path's end; flipped, it faces the way the object travels.
  if (backwards) dir = -dir;
  // A local path's tangent is in the parent's space, while LookAt is given a point built on the
  // world position.
  if (!world && t.parent()) dir = t.parent()->TransformVector(dir);
  t.LookAt(t.position() + dir);
}

// Eases that overshoot can carry a channel outside 0..1.
Color ToColor(const Vec4& v) {
  const Vec4 c = glm::clamp(v, Vec4(0), Vec4(1));
  return {c.x, c.y, c.z, c.w};
}

}  // namespace

// Has to run before ApplyValue, which interpolates between the ends stored here.
void TweenSystem::CaptureStart(TweenSlot& slot) {
  switch (slot.kind) {
    case TweenKind::kRotate:
    case TweenKind::kRotateLocal:
      CaptureRotation(slot);
      return;
    case TweenKind::kPath:
    case TweenKind::kPathLocal:
      CapturePath(slot);
      return;
    case TweenKind::kShakePosition:
    case TweenKind::kShakeRotation: {
      Transform& t = TransformOf(slot);
      // The rest pose is kept so that each offset is applied to it, not to the last shaken pose,
      // and offsets don't pile up.
      slot.start = Vec4(t.localPosition(), 0);
      slot.startRotation = t.localRotation();
      slot.shake.Build(t.object().world().random(), slot.duration, slot.shakeStrength, slot.vibrato,
                       slot.randomness, slot.fadeOut);
      return;
    }
    case TweenKind::kDelayedCall:
    case TweenKind::kSequence:
      return;
    default:
      break;
  }
  const Vec4 current = ReadValue(slot);
  // At 5 with a relative 3, the tween runs from 5 to 8, or from 8 to 5 when `from` is set.
  const Vec4 other = slot.relative ? current + slot.given : slot.given;
  slot.start = slot.from ? other : current;
  slot.end = slot.from ? current : other;
}

void TweenSystem::ApplyValue(TweenSlot& slot, double time) {
  const LoopPoint at = LoopPosition(time, slot.duration, slot.loops);
  // Progress is reversed before easing, so the way back retraces the way out: a quarter into a
  // backward loop uses the ease at 0.75.
  const bool backwards = PlaysBackwards(slot, at.loop);
  const float e = EvaluateEase(slot.ease, backwards ? 1 - at.progress : at.progress);
  // Incremental loops add the loop index, so each pass continues from the previous end: from 0 to
  // 10, halfway through loop 2 with a linear ease, k = 2.5 and the value is 25.
  const float k =
      e + (slot.loopType == LoopType::kIncremental ? static_cast<float>(at.loop) : 0.0f);
  // mix() lands exactly on start at k = 0 and on end at k = 1.
  const Vec4 value = glm::mix(slot.start, slot.end, k);
  switch (slot.kind) {
    case TweenKind::kMove:
      TransformOf(slot).SetPosition(Vec3(value));
      return;
    case TweenKind::kMoveLocal:
      TransformOf(slot).SetLocalPosition(Vec3(value));
      return;
    case TweenKind::kScale:
      TransformOf(slot).SetLocalScale(Vec3(value));
      return;
    case TweenKind::kRotate:
      TransformOf(slot).SetRotation(RotationAt(slot, k));
      return;
    case TweenKind::kRotateLocal:
      TransformOf(slot).SetLocalRotation(RotationAt(slot, k));
      return;
    case TweenKind::kPath:
    case TweenKind::kPathLocal:
      // Takes `e` rather than `k`, since ApplyPath adds the loop shift itself.
      ApplyPath(slot, e, at.loop, backwards);
      return;
    case TweenKind::kShakePosition:
      TransformOf(slot).SetLocalPosition(Vec3(slot.start) + slot.shake.OffsetAt(e));
      return;
    case TweenKind::kShakeRotation:
      TransformOf(slot).SetLocalRotation(slot.startRotation *
                                         QuatFromEuler(slot.shake.OffsetAt(e)));
      return;
    case TweenKind::kTint:
      slot.color->SetTweenColor(ToColor(value));
      return;
    case TweenKind::kFade: {
      // The colour is read afresh so that only alpha is replaced and red, green and blue changes
      // made meanwhile survive.
      Color c = slot.color->GetTweenColor();
      c.a = std::clamp(value.x, 0.0f, 1.0f);
      slot.color->SetTweenColor(c);
      return;
    }
    case TweenKind::kFloat:
      if (slot.setter) slot.setter(value.x);
      return;
    case TweenKind::kDelayedCall:
    case TweenKind::kSequence:
      return;
  }
}

}  // namespace cs
