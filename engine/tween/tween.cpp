/*
 * Implements the handles through which game code queries, configures and ends tweens. A handle
 * holds no tween data: each call looks the slot up again by index and generation, and does nothing
 * when the tween is gone. Options are written straight into the slot for the system to read later,
 * while ending a tween is passed on to the system. Options that would no longer fit a started
 * tween, or one measured for a sequence, are refused with a log message.
 */
#include "engine/tween/tween.h"

#include <cmath>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_slot.h"
#include "engine/tween/tween_system.h"

namespace cs {
namespace {

bool IsPath(const TweenSlot& s) {
  return s.kind == TweenKind::kPath || s.kind == TweenKind::kPathLocal;
}

// Works by exclusion, so a newly added kind counts as having its own target unless it is listed
// here.
bool HasOwnTarget(const TweenSlot& s) {
  return s.kind != TweenKind::kFloat && s.kind != TweenKind::kDelayedCall &&
         s.kind != TweenKind::kSequence;
}

// Options read when the delay ends cannot change afterwards.
bool RefuseIfStarted(const TweenSlot& s, const char* option) {
  if (!s.started) return false;
  log::Error("Tween: {} refused: the tween already started; set it where you create the tween",
             option);
  return true;
}

}  // namespace

// ---- TweenRef -----------------------------------------------------------------------------------

TweenSlot* TweenRef::slot() const {
  return system_ ? system_->Resolve(index_, generation_) : nullptr;
}

bool TweenRef::IsActive() const {
  return slot() != nullptr;
}

bool TweenRef::IsPlaying() const {
  const TweenSlot* s = slot();
  return s && !s->paused;
}

void TweenRef::Kill(bool complete) {
  // The calls below take a bare index without a generation, so this check is what keeps a stale
  // handle from ending an unrelated tween that reuses the slot.
  if (!slot()) return;
  if (complete)
    system_->CompleteSlot(index_);
  else
    system_->KillSlot(index_, true);
}

float TweenRef::duration() const {
  const TweenSlot* s = slot();
  return s ? static_cast<float>(s->loopDuration()) : 0.0f;
}

float TweenRef::elapsed() const {
  const TweenSlot* s = slot();
  // A sequence parks its children at -1 between restart loops; the clamp reports that as 0.
  return s ? static_cast<float>(std::max(s->elapsed, 0.0)) : 0.0f;
}

void TweenRef::SetIdImpl(TweenId id) {
  if (TweenSlot* s = slot()) s->id = std::move(id);
}

void TweenRef::SetTargetImpl(const HandleTarget& target) {
  TweenSlot* s = slot();
  if (!s) return;
  if (HasOwnTarget(*s)) {
    log::Error("Tween: SetTarget refused: this tween already targets what it animates");
    return;
  }
  s->hasTarget = true;
  s->target.Reset(&target);
  const auto* component = dynamic_cast<const Component*>(&target);
  // For a component the object that carries it is recorded as well, so the tween is tied to both.
  // Any other target clears the owner.
  s->targetOwner.Reset(component ? &component->object() : nullptr);
}

void TweenRef::SetDelayImpl(float seconds) {
  TweenSlot* s = slot();
  if (!s) return;
  if (!std::isfinite(seconds) || seconds < 0) {
    log::Error("Tween: delay of {} s is not a finite value >= 0; using 0", seconds);
    seconds = 0;
  }
  // The parent's item already includes this delay in its span, so a change now would make the
  // child run past the time reserved for it.
  if (s->parent != kNoParent) {
    log::Error("Tween: SetDelay refused: the tween is in a sequence; set it before adding it");
    return;
  }
  s->delay = seconds;
}

void TweenRef::SetLoopsImpl(int count, LoopType type) {
  TweenSlot* s = slot();
  if (!s) return;
  if (s->parent != kNoParent) {
    log::Error("Tween: SetLoops refused: the tween is in a sequence; set it before adding it");
    return;
  }
  if (s->kind == TweenKind::kSequence && type == LoopType::kIncremental) {
    log::Warn("Sequence: incremental loops are not supported on sequences; playing restart");
    type = LoopType::kRestart;
  }
  // Every negative count means endless and 0 is raised to 1: -5 becomes -1, 0 becomes 1, and 3
  // stays 3.
  s->loops = count < 0 ? kInfiniteLoops : std::max(count, 1);
  s->loopType = type;
}

void TweenRef::SetIgnoreTimeScaleImpl(bool ignore) {
  if (TweenSlot* s = slot()) s->ignoreTimeScale = ignore;
}

void TweenRef::OnCompleteImpl(std::function<void()> f) {
  // There is one slot per kind of callback, so a second call replaces the first function instead
  // of adding to it. The same holds for `OnUpdate` and `OnKill`.
  if (TweenSlot* s = slot()) s->onComplete = std::move(f);
}

void TweenRef::OnUpdateImpl(std::function<void()> f) {
  if (TweenSlot* s = slot()) s->onUpdate = std::move(f);
}

void TweenRef::OnKillImpl(std::function<void()> f) {
  if (TweenSlot* s = slot()) s->onKill = std::move(f);
}

void TweenRef::SetPausedImpl(bool paused) {
  if (TweenSlot* s = slot()) s->paused = paused;
}

// ---- Tween --------------------------------------------------------------------------------------

Tween& Tween::SetEase(Ease ease) {
  if (TweenSlot* s = slot()) s->ease = ease;
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  TweenSlot* s = slot();
  // The flag is stored only before the start, because the start and end values are settled when
  // the delay ends.
  if (s && !RefuseIfStarted(*s, "SetRelative")) s->relative = relative;
  return *this;
}

Tween& Tween::From() {
  TweenSlot* s = slot();
  if (!s || RefuseIfStarted(*s, "From")) return *this;
  // These kinds have no single end value to swap with the start, so the call warns and leaves the
  // tween unchanged.
  if (IsPath(*s) || s->kind == TweenKind::kShakePosition || s->kind == TweenKind::kShakeRotation ||
      s->kind == TweenKind::kDelayedCall) {
    log::Warn("Tween: From() does nothing on paths, shakes and delayed calls");
    return *this;
  }
  s->from = true;
  return *this;
}

Tween& Tween::SetResolution(int samplesPerSegment) {
  TweenSlot* s = slot();
  if (!s || RefuseIfStarted(*s, "SetResolution")) return *this;
  if (!IsPath(*s)) {
    log::Warn("Tween: SetResolution only applies to path tweens");
    return *this;
  }
  if (samplesPerSegment < 1) {
    log::Error("Tween: path resolution {} is below 1; using 1", samplesPerSegment);
    samplesPerSegment = 1;
  }
  s->resolution = samplesPerSegment;
  // The waypoints are already known here, so room for the new sample count can be made now instead
  // of when the path starts.
  s->path.Reserve(s->points.size(), samplesPerSegment);
  return *this;
}

Tween& Tween::SetLookAt(bool lookAt) {
  TweenSlot* s = slot();
  if (!s) return *this;
  if (!IsPath(*s)) {
    log::Warn("Tween: SetLookAt only applies to path tweens");
    return *this;
  }
  // Unlike the resolution, this can be switched while the path is playing, so there is no check
  // for a started tween.
  s->lookAt = lookAt;
  return *this;
}

}  // namespace cs
