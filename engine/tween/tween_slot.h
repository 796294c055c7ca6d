#pragma once
// PRIVATE to engine/tween: one pooled tween, sequence or delayed call. Game code uses the
// handles in tween.h and sequence.h.
//
// Slots live in fixed-size chunks that never move, so a reference to a slot stays valid while
// callbacks create tweens and grow the pool. A killed slot keeps its callbacks and buffers until
// the end of the tween phase (a callback may be running from it); only then is it reset and
// reused. Its buffers keep their capacity, which is what makes steady play allocation-free.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/tween/catmull_rom_path.h"
#include "engine/tween/ease.h"
#include "engine/tween/shake_pattern.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_id.h"
#include "engine/tween/tween_system.h"

namespace cs {

class ColorTweenTarget;

enum class TweenKind : uint8_t {
  kMove,
  kMoveLocal,
  kRotate,
  kRotateLocal,
  kScale,
  kPath,
  kPathLocal,
  kShakePosition,
  kShakeRotation,
  kTint,
  kFade,
  kFloat,
  kDelayedCall,
  kSequence,
};

enum class SlotState : uint8_t { kFree, kLive, kDead };

inline constexpr uint32_t kNoParent = UINT32_MAX;

/// One entry of a sequence's timeline: a child tween or a callback.
struct SequenceItem {
  double at = 0;       // seconds from the sequence start
  double span = 0;     // the child's delay plus all its loops
  uint32_t index = 0;  // the child, unless this is a callback
  uint32_t generation = 0;
  bool isCallback = false;
  std::function<void()> call;
};

struct alignas(64) TweenSlot {
  // Fields read every update come first, so that a running tween touches two or three cache
  // lines of its slot rather than all of them.

  // ---- Identity and timing
  uint32_t generation = 1;
  SlotState state = SlotState::kFree;
  TweenKind kind = TweenKind::kFloat;
  Ease ease = Ease::kOutQuad;
  LoopType loopType = LoopType::kRestart;
  bool paused = false;
  bool ignoreTimeScale = false;
  bool started = false;  // start value read (the delay is over)
  bool hasTarget = false;
  bool additiveEuler = false;  // relative Euler rotation: angles add per axis
  bool lookAt = false;
  bool completing = false;
  uint32_t parent = kNoParent;  // owning sequence
  int loops = 1;
  float duration = 0;
  float delay = 0;
  double elapsed = 0;  // delay included
  RefBase target;      // the object (transform tweens) or component (colour tweens)
  ColorTweenTarget* color = nullptr;

  // ---- Values, worked out when the delay ends
  Vec4 start{0};
  Vec4 end{0};
  std::function<void()> onUpdate;
  Quat startRotation{1, 0, 0, 0};
  Vec3 rotationAxis{0, 1, 0};
  float rotationAngle = 0;  // radians from startRotation to the end, about rotationAxis
  std::function<void(float)> setter;
  CatmullRomPath path;
  size_t pathCursor = 0;  // sample reached last update
  ShakePattern shake;

  // ---- Set at creation, read at the start or on a kill
  uint64_t serial = 0;  // creation order, for kills in a stable order
  RefBase targetOwner;  // a component target's object, so KillTarget(object) finds it
  TweenId id;
  bool relative = false;
  bool from = false;
  bool eulerGiven = false;  // rotation given as Euler angles (`given`), not a quaternion
  bool fadeOut = true;
  Vec4 given{0};  // the value as passed in
  Quat givenRotation{1, 0, 0, 0};
  std::vector<Vec3> points;  // path: the start position first, then the waypoints
  int resolution = CatmullRomPath::kDefaultResolution;
  Vec3 shakeStrength{0};
  float vibrato = ShakePattern::kDefaultVibrato;
  float randomness = ShakePattern::kDefaultRandomness;

  // ---- Sequences
  std::vector<SequenceItem> items;
  double sequenceDuration = 0;
  double lastItemAt = 0;
  double playhead = -1;  // local time the children were last set to; -1 before the start
  int playheadLoop = 0;

  // ---- Callbacks that run at most once or per loop
  std::function<float()> getter;
  std::function<void()> action;  // a delayed call's call
  std::function<void()> onComplete;
  std::function<void()> onKill;

  bool live() const { return state == SlotState::kLive; }
  /// One loop of this tween or sequence, in seconds.
  double loopDuration() const { return kind == TweenKind::kSequence ? sequenceDuration : duration; }
  /// Back to a fresh slot, keeping the buffers' capacity and the generation.
  void Reset();
};

inline TweenSlot& TweenSystem::At(uint32_t index) const {
  return chunks_[index / kChunkSize][index % kChunkSize];
}

/// Seconds from the end of the delay to the end of the last loop (infinite for endless loops).
/// Zero-length tweens and sequences end at once even when looping forever.
inline double PlaySpan(const TweenSlot& slot) {
  const double d = slot.loopDuration();
  if (d <= 0) return 0;
  return slot.loops < 0 ? std::numeric_limits<double>::infinity() : d * std::max(slot.loops, 1);
}

/// The loop `slot` is playing now (0 during the delay).
inline int CurrentLoop(const TweenSlot& slot) {
  const double d = slot.loopDuration();
  return d > 0 ? static_cast<int>(std::floor(std::max(0.0, slot.elapsed - slot.delay) / d)) : 0;
}

struct LoopPoint {
  int loop;        // 0-based
  float progress;  // 0..1 through that loop, before easing and direction
};

/// Where `time` seconds after the delay (clamped to [0, PlaySpan]) falls.
inline LoopPoint LoopPosition(double time, double loopDuration, int loops) {
  if (loopDuration <= 0) return {loops > 0 ? loops - 1 : 0, 1};
  if (loops >= 0 && time >= loopDuration * std::max(loops, 1)) return {std::max(loops, 1) - 1, 1};
  const double x = time / loopDuration;
  const double loop = std::floor(x);
  return {static_cast<int>(loop), static_cast<float>(x - loop)};
}

/// True when `loop` of a yoyo plays backwards.
inline bool PlaysBackwards(const TweenSlot& slot, int loop) {
  return slot.loopType == LoopType::kYoyo && loop % 2 == 1;
}

/// Calls one of the slot's callbacks. The callback is held outside the slot while it runs, so
/// that it may replace itself or end its tween without destroying the code being run. Returns
/// false if the call ended the slot.
inline bool InvokeCallback(TweenSlot& slot, std::function<void()>& callback) {
  const uint32_t generation = slot.generation;
  std::function<void()> running;
  running.swap(callback);
  running();
  if (!callback) callback.swap(running);
  return slot.generation == generation;
}

}  // namespace cs
