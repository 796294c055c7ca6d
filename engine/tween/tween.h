#pragma once
// Handles to running tweens, and the fluent options every tween shares.
//
// - A handle is a generation-checked index into its system's pool: once the tween is killed or
//   has completed, every handle to it is inert (setters do nothing, `IsActive()` is false), even
//   after the slot is reused by a new tween. A handle must not outlive its TweenSystem.
// - Options are meant to be set in the statement that creates the tween, before its first update
//   (the tween phase of the frame it is created in, or the next one when created inside a tween
//   callback). Timing options set later take effect from the next update; `From`, `SetRelative`,
//   `SetResolution` and a sequence child's timing are read once and are refused afterwards.
// - Callbacks are stored when set (std::function: captures up to two pointers need no heap) and
//   are never copied per frame. They may create, kill and complete any tween, this one included,
//   and destroy objects; nothing is called twice and nothing dangles.
//
// Call order of one tween: [delay] → at the update where the delay ends the start value is read
// from the target and the tween begins (the value at t = 0 is the start; time left over in that
// frame is played at once) → OnUpdate after every update that applied a value → OnComplete when
// the last loop ends (or on Complete()) → OnKill when it leaves the system by completing or by a
// kill. A tween whose target is destroyed leaves silently: no OnComplete, no OnKill.

#include <cstdint>
#include <functional>

#include "engine/tween/ease.h"
#include "engine/tween/tween_id.h"

namespace cs {

class TweenSystem;
struct TweenSlot;
enum class TweenKind : uint8_t;

/// How a looping tween plays its next loop.
enum class LoopType : uint8_t {
  kRestart,      ///< jump back to the start value and play again
  kYoyo,         ///< play backwards to the start, then forwards again…
  kIncremental,  ///< continue from the end: each loop adds (end - start) once more
};

/// Loop count that never ends.
inline constexpr int kInfiniteLoops = -1;

/// An untyped handle: state queries and ending the tween.
class TweenRef {
 public:
  TweenRef() = default;

  /// Still in the system (waiting out its delay, playing or paused).
  bool IsActive() const;
  /// Active and not paused.
  bool IsPlaying() const;
  explicit operator bool() const { return IsActive(); }

  /// Ends the tween. With `complete`, it first jumps to its end value and runs OnComplete;
  /// either way OnKill runs. Inert on a finished tween.
  void Kill(bool complete = false);
  /// Jumps to the end value (of the current loop for an infinite tween), runs OnComplete, then
  /// ends the tween (OnKill).
  void Complete() { Kill(true); }

  /// Seconds of one loop (for a sequence: its length so far). 0 for an inert handle.
  float duration() const;
  /// Seconds played, delay included. 0 for an inert handle.
  float elapsed() const;

  bool operator==(const TweenRef& other) const = default;

 protected:
  friend class TweenSystem;
  friend class Sequence;
  TweenRef(TweenSystem* system, uint32_t index, uint32_t generation)
      : system_(system), index_(index), generation_(generation) {}
  TweenSlot* slot() const;

  void SetIdImpl(TweenId id);
  void SetTargetImpl(const HandleTarget& target);
  void SetDelayImpl(float seconds);
  void SetLoopsImpl(int count, LoopType type);
  void SetIgnoreTimeScaleImpl(bool ignore);
  void OnCompleteImpl(std::function<void()> f);
  void OnUpdateImpl(std::function<void()> f);
  void OnKillImpl(std::function<void()> f);
  void SetPausedImpl(bool paused);

  TweenSystem* system_ = nullptr;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

/// Options shared by tweens, delayed calls and sequences; each returns the handle for chaining.
template <class Self>
class TweenOptions : public TweenRef {
 public:
  /// Groups the tween for `TweenSystem::Kill(id)`. [Default: none]
  Self& SetId(TweenId id) {
    SetIdImpl(std::move(id));
    return self();
  }
  /// Links a tween without a target of its own (a float tween, a delayed call, a sequence) to an
  /// object or component: it is killed silently when that is destroyed, and
  /// `KillTarget` finds it. Refused on tweens that already have a target.
  Self& SetTarget(const HandleTarget& target) {
    SetTargetImpl(target);
    return self();
  }
  /// Seconds to wait before starting (counted once, not per loop). [Limit: >= 0] [Default: 0]
  Self& SetDelay(float seconds) {
    SetDelayImpl(seconds);
    return self();
  }
  /// Number of plays [Default: 1]; kInfiniteLoops (-1) plays until killed. 0 counts as 1.
  Self& SetLoops(int count, LoopType type = LoopType::kRestart) {
    SetLoopsImpl(count, type);
    return self();
  }
  /// Counts real time instead of game time (menus, pauses, slow motion). [Default: false]
  Self& SetIgnoreTimeScale(bool ignore = true) {
    SetIgnoreTimeScaleImpl(ignore);
    return self();
  }
  /// Runs once when the last loop ends, or on Complete(). Not on a kill without completing.
  Self& OnComplete(std::function<void()> f) {
    OnCompleteImpl(std::move(f));
    return self();
  }
  /// Runs after every update that applied a value.
  Self& OnUpdate(std::function<void()> f) {
    OnUpdateImpl(std::move(f));
    return self();
  }
  /// Runs once when the tween leaves the system: after completing, or when killed.
  Self& OnKill(std::function<void()> f) {
    OnKillImpl(std::move(f));
    return self();
  }
  /// A paused tween keeps its place and value until Play().
  Self& Pause() {
    SetPausedImpl(true);
    return self();
  }
  Self& Play() {
    SetPausedImpl(false);
    return self();
  }

 protected:
  TweenOptions() = default;
  TweenOptions(TweenSystem* system, uint32_t index, uint32_t generation)
      : TweenRef(system, index, generation) {}

 private:
  Self& self() { return static_cast<Self&>(*this); }
};

/// A handle to one tween or delayed call.
class Tween final : public TweenOptions<Tween> {
 public:
  Tween() = default;

  /// The curve of progress. [Default: the system's default ease; shakes: linear]
  Tween& SetEase(Ease ease);
  /// The given value is an offset from the start: end = start + by (rotations: Euler angles
  /// added per axis, so 360 turns a full circle; quaternions: start * by). Paths: waypoints are
  /// offsets from the start position.
  Tween& SetRelative(bool relative = true);
  /// Plays from the given value to the current one (read when the delay ends). Not for paths,
  /// shakes and delayed calls.
  Tween& From();
  /// Path tweens: samples per segment between waypoints. [Limit: >= 1] [Default: 10]
  Tween& SetResolution(int samplesPerSegment);
  /// Path tweens: the object turns to face along the path as it moves. [Default: false]
  Tween& SetLookAt(bool lookAt = true);

 private:
  friend class TweenSystem;
  Tween(TweenSystem* system, uint32_t index, uint32_t generation)
      : TweenOptions(system, index, generation) {}
};

}  // namespace cs
