/*
 * Creates, advances and ends pooled tweens, each a slot named by an index and a generation. The
 * factory methods take a slot from the free list and mostly just store what was asked for. Once a
 * frame OnPhase steps the top-level slots through Tick and Advance, which reads the start value
 * when the delay ends, applies the current value and runs callbacks. Killing a slot bumps its
 * generation, so handles and code still on the stack notice at once, while the slot waits in the
 * graveyard. Collect recycles it once no tween phase is running.
 */
#include "engine/tween/tween_system.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_slot.h"

namespace cs {
namespace {

uint32_t NextGeneration(uint32_t generation) {
  // 0 is skipped so that a default handle can never name a live slot.
  return ++generation == 0 ? 1 : generation;
}

float CheckedSeconds(float seconds, const char* what) {
  // isfinite also turns away NaN, which would poison every later time comparison. A duration of
  // -0.5 is logged and becomes 0, so the tween ends on its first update after the delay.
  if (std::isfinite(seconds) && seconds >= 0) return seconds;
  log::Error("Tween: {} of {} s is not a finite value >= 0; using 0", what, seconds);
  return 0;
}

}  // namespace

void TweenSlot::Reset() {
  // Keep the buffers (and their capacity) and the generation; everything else starts afresh.
  std::vector<Vec3> keepPoints = std::move(points);
  // The buffers are moved out first because assigning a fresh slot below would drop them along
  // with their capacity.
  std::vector<SequenceItem> keepItems = std::move(items);
  CatmullRomPath keepPath = std::move(path);
  ShakePattern keepShake = std::move(shake);
  // A fresh slot starts at generation 1 again, which an old handle to this index could match.
  const uint32_t keepGeneration = generation;
  keepPoints.clear();
  keepItems.clear();
  *this = TweenSlot();
  points = std::move(keepPoints);
  items = std::move(keepItems);
  path = std::move(keepPath);
  shake = std::move(keepShake);
  generation = keepGeneration;
}

TweenSystem::TweenSystem() {
  Reserve(4 * kChunkSize);
  // This also fixes the vector's capacity, which ReturnPathBuffers uses as the limit on how many
  // spares to keep.
  pathSpares_.resize(kPathBufferCount);
  for (PathBuffers& b : pathSpares_) {
    b.points.reserve(kPathBufferPoints);
    b.path.Reserve(kPathBufferPoints, CatmullRomPath::kDefaultResolution);
  }
}

TweenSystem::~TweenSystem() = default;

TweenSystem& Tweens(World& world) {
  TweenSystem* system = world.GetSystem<TweenSystem>();
  assert(system &&
         "no TweenSystem in this world - did the program call "
         "world.AddSystem(std::make_unique<TweenSystem>())?");
  return *system;
}

// ---- Pool ---------------------------------------------------------------------------------------

void TweenSystem::Reserve(size_t tweens) {
  // Grows by whole chunks: asking for 100 slots from an empty pool makes two chunks of 64. Only
  // the chunk pointers can move when the outer vector grows, so references to existing slots stay
  // valid.
  while (capacity() < tweens) {
    const auto base = static_cast<uint32_t>(capacity());
    chunks_.push_back(std::make_unique<TweenSlot[]>(kChunkSize));
    // Pushed high to low so that the lowest index is handed out first.
    for (size_t i = kChunkSize; i-- > 0;)
      freeList_.push_back(base + static_cast<uint32_t>(i));
  }
  // Every list holds each slot at most once, so capacity() entries never reallocate.
  freeList_.reserve(capacity());
  active_.reserve(capacity());
  graveyard_.reserve(capacity());
  scratch_.reserve(capacity());
}

// The bounds check comes first because the index may come from a default handle. A killed slot
// stops resolving as soon as MarkDead runs, well before it is recycled.
TweenSlot* TweenSystem::Resolve(uint32_t index, uint32_t generation) const {
  if (index >= capacity()) return nullptr;
  TweenSlot& slot = At(index);
  return slot.live() && slot.generation == generation ? &slot : nullptr;
}

uint32_t TweenSystem::Acquire(TweenKind kind) {
  // Doubling relies on the constructor having made the pool non-empty, since twice 0 would add
  // nothing. The first growth goes from 256 slots to 512.
  if (freeList_.empty()) Reserve(2 * capacity());
  const uint32_t index = freeList_.back();
  freeList_.pop_back();
  TweenSlot& slot = At(index);
  slot.state = SlotState::kLive;
  slot.kind = kind;
  slot.serial = nextSerial_++;
  slot.ease = defaultEase_;
  active_.push_back(index);
  ++live_;
  return index;
}

Tween TweenSystem::MakeTween(TweenKind kind, float duration, const HandleTarget* target) {
  const uint32_t index = Acquire(kind);
  TweenSlot& slot = At(index);
  slot.duration = CheckedSeconds(duration, "duration");
  if (target) {
    // Recorded apart from the reference, so that a tween made without a target can be told from
    // one whose target is gone.
    slot.hasTarget = true;
    slot.target.Reset(target);
  }
  return Tween(this, index, slot.generation);
}

void TweenSystem::Collect() {
  // Most frames end nothing; skip the walk over every running slot then.
  if (activeStale_) {
    // Cleared before the resets below, so that a kill made by a capture's destructor sets it again
    // for the next pass.
    activeStale_ = false;
    // Dead entries must leave before their slots go back on the free list; a reused slot would
    // otherwise be listed twice and tick twice a frame. Adopted children leave too, as their
    // sequence drives them. erase_if keeps the rest in creation order.
    std::erase_if(active_, [this](uint32_t i) {
      const TweenSlot& slot = At(i);
      return !slot.live() || slot.parent != kNoParent;
    });
  }
  // Resetting a slot destroys its callbacks' captures, whose destructors might kill more tweens;
  // those wait for the next pass, after they have left active_.
  const size_t dead = graveyard_.size();
  for (size_t i = 0; i < dead; ++i) {
    const uint32_t index = graveyard_[i];
    TweenSlot& slot = At(index);
    // Must come before Reset, which sets the kind back to kFloat and so hides that this was a
    // path.
    ReturnPathBuffers(slot);
    slot.Reset();
    slot.state = SlotState::kFree;
    freeList_.push_back(index);
  }
  graveyard_.erase(graveyard_.begin(), graveyard_.begin() + static_cast<std::ptrdiff_t>(dead));
}

// ---- Creating -----------------------------------------------------------------------------------

Tween TweenSystem::MakeTransformTween(TweenKind kind, Transform& transform, float duration) {
  return MakeTween(kind, duration, &transform.object());
}

Tween TweenSystem::Move(Transform& transform, const Vec3& to, float duration) {
  Tween tween = MakeTransformTween(TweenKind::kMove, transform, duration);
  At(tween.index_).given = Vec4(to, 0);
  return tween;
}

Tween TweenSystem::MoveLocal(Transform& transform, const Vec3& to, float duration) {
  Tween tween = MakeTransformTween(TweenKind::kMoveLocal, transform, duration);
  At(tween.index_).given = Vec4(to, 0);
  return tween;
}

Tween TweenSystem::Rotate(Transform& transform, const Vec3& degrees, float duration) {
  Tween tween = MakeTransformTween(TweenKind::kRotate, transform, duration);
  TweenSlot& slot = At(tween.index_);
  slot.eulerGiven = true;
  slot.given = Vec4(degrees, 0);
  // Both forms are kept because a quaternion cannot hold whole turns: 360 degrees on Y is the same
  // orientation as 0, so a relative spin needs the angles.
  slot.givenRotation = QuatFromEuler(degrees);
  return tween;
}

Tween TweenSystem::RotateLocal(Transform& transform, const Vec3& degrees, float duration) {
  Tween tween = Rotate(transform, degrees, duration);
  At(tween.index_).kind = TweenKind::kRotateLocal;
  return tween;
}

Tween TweenSystem::RotateQuaternion(Transform& transform, const Quat& to, float duration) {
  Tween tween = MakeTransformTween(TweenKind::kRotate, transform, duration);
  At(tween.index_).givenRotation = glm::normalize(to);
  // eulerGiven stays false, which marks the angles in `given` as unset.
  return tween;
}

Tween TweenSystem::Scale(Transform& transform, const Vec3& to, float duration) {
  Tween tween = MakeTransformTween(TweenKind::kScale, transform, duration);
  At(tween.index_).given = Vec4(to, 0);
  return tween;
}

Tween TweenSystem::MakePathTween(TweenKind kind, Transform& transform,
                                 std::span<const Vec3> waypoints, float duration) {
  if (waypoints.empty())
    log::Warn("Tween: path for '{}' has no waypoints; it stays where it is",
              transform.object().name());
  Tween tween = MakeTransformTween(kind, transform, duration);
  TweenSlot& slot = At(tween.index_);
  // Borrowing comes before the points are filled in, since a slot that already has point capacity
  // is refused a spare.
  BorrowPathBuffers(slot);
  // Borrowed buffers can still hold the points of the last path that used them.
  slot.points.clear();
  slot.points.push_back(Vec3(0));  // the start position, read when the delay ends
  slot.points.insert(slot.points.end(), waypoints.begin(), waypoints.end());
  // Sized at creation so that building the curve later need not allocate. The count includes the
  // start: three waypoints make four points.
  slot.path.Reserve(slot.points.size(), slot.resolution);
  return tween;
}

void TweenSystem::BorrowPathBuffers(TweenSlot& slot) {
  // A slot that already holds buffers of its own (spares ran out once) keeps using them.
  if (pathSpares_.empty() || slot.points.capacity() > 0) return;
  PathBuffers& spare = pathSpares_.back();
  std::swap(slot.points, spare.points);
  std::swap(slot.path, spare.path);
  pathSpares_.pop_back();  // now holds the slot's empty buffers: frees nothing
}

void TweenSystem::ReturnPathBuffers(TweenSlot& slot) {
  const bool path = slot.kind == TweenKind::kPath || slot.kind == TweenKind::kPathLocal;
  // NOTE: never past the capacity reserved at start-up, so that returning never allocates.
  if (!path || slot.points.capacity() == 0 || pathSpares_.size() == pathSpares_.capacity()) return;
  pathSpares_.push_back({std::move(slot.points), std::move(slot.path)});
  // The slot must end up without point capacity, or BorrowPathBuffers would take it to own buffers
  // and skip the spares for its next path.
  slot.points = {};
  slot.path = {};
}

Tween TweenSystem::MovePath(Transform& transform, std::span<const Vec3> waypoints, float duration) {
  return MakePathTween(TweenKind::kPath, transform, waypoints, duration);
}

Tween TweenSystem::MoveLocalPath(Transform& transform, std::span<const Vec3> waypoints,
                                 float duration) {
  return MakePathTween(TweenKind::kPathLocal, transform, waypoints, duration);
}

Tween TweenSystem::MakeShake(TweenKind kind, Transform& transform, float duration,
                             const Vec3& strength, float vibrato, float randomness, bool fadeOut) {
  Tween tween = MakeTransformTween(kind, transform, duration);
  TweenSlot& slot = At(tween.index_);
  // A shake's curve is its own zig-zag; easing its time would bunch the legs up.
  slot.ease = Ease::kLinear;
  slot.shakeStrength = strength;
  slot.vibrato = vibrato;
  slot.randomness = randomness;
  slot.fadeOut = fadeOut;
  // Uses the slot's checked duration, because the argument may be negative or not finite.
  slot.shake.Reserve(slot.duration, vibrato);
  return tween;
}

Tween TweenSystem::ShakePosition(Transform& transform, float duration, const Vec3& strength,
                                 float vibrato, float randomness, bool fadeOut) {
  return MakeShake(TweenKind::kShakePosition, transform, duration, strength, vibrato, randomness,
                   fadeOut);
}

Tween TweenSystem::ShakeRotation(Transform& transform, float duration, const Vec3& strength,
                                 float vibrato, float randomness, bool fadeOut) {
  return MakeShake(TweenKind::kShakeRotation, transform, duration, strength, vibrato, randomness,
                   fadeOut);
}

Tween TweenSystem::MakeColorTween(TweenKind kind, Component& owner, ColorTweenTarget& target,
                                  const Vec4& to, float duration) {
  Tween tween = MakeTween(kind, duration, &owner);
  TweenSlot& slot = At(tween.index_);
  slot.targetOwner.Reset(&owner.object());
  // This raw pointer has no life check of its own. Advance tests the owner's handle before it
  // applies a value, so `target` must live at least as long as `owner`.
  slot.color = &target;
  slot.given = to;
  return tween;
}

Tween TweenSystem::Tint(Component& owner, ColorTweenTarget& target, const Color& to,
                        float duration) {
  return MakeColorTween(TweenKind::kTint, owner, target, Vec4(to.r, to.g, to.b, to.a), duration);
}

Tween TweenSystem::Fade(Component& owner, ColorTweenTarget& target, float alpha, float duration) {
  // Alpha travels in the x component: 0.5 is stored as (0.5, 0, 0, 0).
  return MakeColorTween(TweenKind::kFade, owner, target, Vec4(alpha, 0, 0, 0), duration);
}

Tween TweenSystem::To(std::function<float()> getter, std::function<void(float)> setter, float to,
                      float duration) {
  if (!getter || !setter)
    log::Error("Tween: To() needs both a getter and a setter; it will do nothing");
  // A tween is made even after the error above, so the caller still gets a handle to chain on. It
  // has no target, so no object's death ends it.
  Tween tween = MakeTween(TweenKind::kFloat, duration, nullptr);
  TweenSlot& slot = At(tween.index_);
  slot.getter = std::move(getter);
  slot.setter = std::move(setter);
  slot.given.x = to;
  return tween;
}

Tween TweenSystem::DelayedCall(float seconds, std::function<void()> call) {
  // The wait is stored as the duration, not the delay, so the call fires from FireComplete when
  // the end is reached, and a silent Advance skips it.
  Tween tween = MakeTween(TweenKind::kDelayedCall, seconds, nullptr);
  TweenSlot& slot = At(tween.index_);
  slot.ease = Ease::kLinear;
  slot.action = std::move(call);
  return tween;
}

Sequence TweenSystem::CreateSequence() {
  // No duration is set, because a sequence's length is its sequenceDuration. That is 0 while it is
  // empty, which makes PlaySpan 0 as well.
  const uint32_t index = Acquire(TweenKind::kSequence);
  TweenSlot& slot = At(index);
  slot.ease = Ease::kLinear;
  return Sequence(this, index, slot.generation);
}

// ---- Playing ------------------------------------------------------------------------------------

void TweenSystem::OnPhase(World& world, FramePhase phase) {
  if (phase != FramePhase::kTweens) return;
  const float scaled = world.time().deltaTime();
  const float unscaled = world.time().unscaledDeltaTime();
  // While this is above 0 nothing is collected, so active_ keeps its positions and dead slots keep
  // the callbacks that may be running.
  ++depth_;
  // Tweens created by callbacks during this pass land past `count` and start next frame.
  const size_t count = active_.size();
  for (size_t i = 0; i < count; ++i) {
    const uint32_t index = active_[i];
    const TweenSlot& slot = At(index);
    // Liveness is tested per entry because an earlier tween's callback may have killed this one.
    // Children can still be listed until the next Collect, and ticking them here would advance
    // them twice.
    if (!slot.live() || slot.parent != kNoParent || slot.paused) continue;
    Tick(index, slot.ignoreTimeScale ? unscaled : scaled);
  }
  --depth_;
  if (depth_ == 0) Collect();
}

void TweenSystem::Tick(uint32_t index, float dt) {
  TweenSlot& slot = At(index);
  const uint32_t generation = slot.generation;
  const bool ended = Advance(index, slot.elapsed + dt, false);
  // OnComplete may already have killed the tween, so the generation is compared before ending it.
  // OnKill therefore follows OnComplete.
  if (ended && slot.generation == generation) KillSlot(index, true);
}

bool TweenSystem::Advance(uint32_t index, double elapsed, bool silent) {
  TweenSlot& slot = At(index);
  const bool sequence = slot.kind == TweenKind::kSequence;
  const uint32_t generation = slot.generation;
  const double before = slot.elapsed;
  const bool wasStarted = slot.started;
  slot.elapsed = elapsed;
  // With a delay of 1 s and two loops of 0.5 s, an elapsed time of 1.6 gives t = 0.6, which is 0.2
  // of the way through loop 1. Negative t is inside the delay; a child rewound from past its delay
  // still goes on, and the clamp below puts back its start value.
  const double t = elapsed - slot.delay;
  // Inside the delay nothing changes, unless a sequence is taking a started tween back there.
  if (t < 0 && (!wasStarted || before <= slot.delay)) return false;
  // Checked before the target is read or written. The kill skips OnKill, since the target's owner
  // is already gone.
  if (!TargetAlive(slot)) {
    KillSlot(index, false);
    return false;
  }
  if (!wasStarted) {
    slot.started = true;
    // Read once, before the first value is applied; later the target would hold a value this tween
    // wrote.
    if (!sequence) CaptureStart(slot);
  }
  const double span = PlaySpan(slot);
  if (sequence) {
    if (!PlaySequence(index, t, span, silent)) return false;
  } else {
    // The clamp makes a frame that overshoots land exactly on the end value.
    ApplyValue(slot, std::clamp(t, 0.0, span));
    if (slot.generation != generation) return false;  // a float setter ended it
  }
  if (!silent && slot.onUpdate && !InvokeCallback(slot, slot.onUpdate)) return false;
  const double end = slot.delay + span;
  // Ends only on the call that crosses the end, so advancing again past it does not fire
  // OnComplete twice. The wasStarted test lets a tween with no delay and no duration finish: its
  // old elapsed time, 0, already equals the end.
  if (elapsed < end || (wasStarted && before >= end)) return false;
  if (!silent) FireComplete(index);
  // For a plain tween this is true even if OnComplete killed it, so callers must compare
  // generations themselves.
  return !sequence || slot.generation == generation;
}

void TweenSystem::FireComplete(uint32_t index) {
  TweenSlot& slot = At(index);
  // If the delayed call kills its own tween, OnComplete is skipped.
  if (slot.action && !InvokeCallback(slot, slot.action)) return;
  if (slot.onComplete) InvokeCallback(slot, slot.onComplete);
}

bool TweenSystem::TargetAlive(const TweenSlot& slot) const {
  return !slot.hasTarget || slot.target.target() != nullptr;
}

// ---- Ending -------------------------------------------------------------------------------------

void TweenSystem::MarkDead(uint32_t index) {
  TweenSlot& slot = At(index);
  // Keeps a slot from entering the graveyard twice, which would put its index on the free list
  // twice and hand one slot to two tweens.
  if (!slot.live()) return;
  slot.state = SlotState::kDead;
  // Bumped at the kill, not at reuse, so that InvokeCallback and Advance can see that a callback
  // ended the slot they are working on.
  slot.generation = NextGeneration(slot.generation);
  activeStale_ = true;
  --live_;
  graveyard_.push_back(index);
  if (slot.kind != TweenKind::kSequence) return;
  // Children are resolved by generation because one may have ended earlier and its slot been
  // reused. They die without their own OnKill.
  for (const SequenceItem& item : slot.items)
    if (!item.isCallback && Resolve(item.index, item.generation)) MarkDead(item.index);
}

void TweenSystem::KillSlot(uint32_t index, bool runKillCallback) {
  TweenSlot& slot = At(index);
  if (!slot.live()) return;
  // Marked dead before OnKill runs, so the callback sees the tween as ended and killing it again
  // does nothing.
  MarkDead(index);
  if (!runKillCallback || !slot.onKill) return;
  std::function<void()> onKill;
  onKill.swap(slot.onKill);
  onKill();
}

void TweenSystem::CompleteSlot(uint32_t index) {
  TweenSlot& slot = At(index);
  if (!slot.live()) return;
  const uint32_t generation = slot.generation;
  // A second Complete from inside OnComplete only ends the tween.
  if (!slot.completing) {
    slot.completing = true;
    // An endless tween has no end to jump to. With 0.5 s loops and 1.2 s played it is in loop 2,
    // so loops becomes 3 and the end falls at 1.5 s.
    if (slot.loops < 0) slot.loops = CurrentLoop(slot) + 1;  // end of the loop it is in
    const double end = slot.delay + PlaySpan(slot);
    // Skipped when the end was already reached, so OnComplete is not repeated. The max keeps time
    // from running backwards.
    if (!slot.started || slot.elapsed < end) Advance(index, std::max(end, slot.elapsed), false);
    // A callback, or a lost target, already ended the slot during Advance.
    if (slot.generation != generation) return;
  }
  KillSlot(index, true);
}

template <class Match>
int TweenSystem::KillMatching(bool complete, Match&& match) {
  // Matches go on the end of scratch_, so a kill run from inside a callback of this one keeps
  // its own range and leaves ours alone.
  const size_t base = scratch_.size();
  // All matches are gathered before any callback runs, so tweens created by those callbacks are
  // not touched.
  for (uint32_t i = 0; i < capacity(); ++i)
    if (At(i).live() && match(At(i))) scratch_.push_back(i);
  // Pool order is not creation order: a reused slot 3 can hold a newer tween than slot 9.
  std::sort(scratch_.begin() + static_cast<std::ptrdiff_t>(base), scratch_.end(),
            [this](uint32_t a, uint32_t b) { return At(a).serial < At(b).serial; });
  const size_t end = scratch_.size();
  int count = 0;
  for (size_t k = base; k < end; ++k) {
    // Read by index each time, since a nested kill may grow scratch_ and move its storage.
    const uint32_t index = scratch_[k];
    if (!At(index).live()) continue;  // ended by an earlier one's callbacks
    // An entry that died with its sequence earlier in this loop was skipped above and is not
    // counted.
    ++count;
    if (complete)
      CompleteSlot(index);
    else
      KillSlot(index, true);
  }
  scratch_.resize(base);
  return count;
}

int TweenSystem::Kill(const TweenId& id, bool complete) {
  // Two empty ids compare equal, so without this test every tween lacking an id would match.
  if (id.empty()) return 0;  // tweens without an id are not a group
  return KillMatching(complete, [&id](const TweenSlot& slot) { return slot.id == id; });
}

int TweenSystem::KillTarget(const HandleTarget& target, bool complete) {
  const RefBase ref(&target);
  return KillMatching(complete, [&ref](const TweenSlot& slot) {
    // A colour tween's target is its component, so its object is found through targetOwner.
    return slot.hasTarget && (slot.target == ref || slot.targetOwner == ref);
  });
}

int TweenSystem::KillTarget(const Transform& transform, bool complete) {
  return KillTarget(transform.object(), complete);
}

int TweenSystem::KillAll(bool complete) {
  // Children are left out because ending a sequence ends them; matching them too would kill them
  // one by one and count them.
  return KillMatching(complete, [](const TweenSlot& slot) { return slot.parent == kNoParent; });
}

bool TweenSystem::IsTweening(const TweenId& id) const {
  if (id.empty()) return false;
  // Walks the whole pool, so paused tweens and sequence children count as well.
  for (uint32_t i = 0; i < capacity(); ++i)
    if (At(i).live() && At(i).id == id) return true;
  return false;
}

void TweenSystem::OnShutdown(World&) {
  for (uint32_t i = 0; i < capacity(); ++i)
    MarkDead(i);
  // When shutdown comes from inside a tween callback, the running OnPhase collects once its pass
  // is over.
  if (depth_ == 0) Collect();
}

}  // namespace cs
