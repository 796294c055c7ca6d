#pragma once
// The tween system: moves, turns, scales, tints, fades, shakes, paths, float tweens, delayed calls
// and sequences, all advanced once per frame in FramePhase::kTweens (after the components'
// update hooks, before physics).
//
// Setup and access:
//   world.AddSystem(std::make_unique<TweenSystem>());
//   TweenSystem& tweens = Tweens(world);   // from any component: Tweens(world())
//   tweens.MovePath(transform, points, 1.2f).SetEase(Ease::kLinear).SetResolution(10)
//       .SetId(level).OnComplete([this] { Land(); });
//   tweens.DelayedCall(0.5f, [this] { ShowWin(); }).SetIgnoreTimeScale(true);
//   tweens.Kill(level, /*complete=*/false);
//
// Contract:
// - Units: seconds, degrees (Euler angles, shake strength of rotations), world units (world
//   positions, paths) or the parent's units (local positions, local paths, scale).
// - A tween advances by the scaled frame time (Time::deltaTime) unless SetIgnoreTimeScale, then
//   by the real one. A tween created before the tween phase (in an update hook) gets its first
//   update in the same frame; one created inside a tween callback, in the next frame.
// - The start value is read from the target when the delay ends, so a tween queued behind another
//   starts from where that one left the target.
// - Targets are held by generation-checked handles and checked every update: a tween whose object
//   or component is destroyed is killed silently (no callbacks, nothing touched).
// - Kill and complete rules: see tween.h (per tween) and Kill/KillTarget/KillAll below. Kills
//   and completions run in creation order.
// - Memory: tweens live in pooled slots that are reused; running tweens allocate nothing. Creating
//   one allocates only when the pool grows, when a path needs a larger buffer than the pre-sized
//   ones (kPathBufferPoints points at the default resolution; kPathBufferCount paths at once),
//   when a shake needs a larger buffer than the slot had, for callbacks whose captures exceed
//   std::function's small buffer (two pointers), for text ids longer than the small-string buffer
//   (15 characters), and for a sequence with more entries than its slot held before.
// - The system owns every tween's callbacks and buffers; the game owns the targets.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/tween/catmull_rom_path.h"
#include "engine/tween/color_tween_target.h"
#include "engine/tween/ease.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_id.h"

namespace cs {

class Component;
class Transform;

class TweenSystem final : public WorldSystem {
 public:
  TweenSystem();
  ~TweenSystem() override;
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  // ---- Transforms -----------------------------------------------------------------------------
  // The target is the transform's object: KillTarget(object) finds these tweens.

  /// World position to `to`.
  Tween Move(Transform& transform, const Vec3& to, float duration);
  /// Local position to `to`.
  Tween MoveLocal(Transform& transform, const Vec3& to, float duration);
  /// World rotation to the Euler angles `degrees`, the shortest way round. With SetRelative the
  /// angles are added per axis instead (a relative 360 on Y spins once).
  Tween Rotate(Transform& transform, const Vec3& degrees, float duration);
  /// Local rotation to the Euler angles `degrees`; as Rotate otherwise.
  Tween RotateLocal(Transform& transform, const Vec3& degrees, float duration);
  /// World rotation to `to`, the shortest way round (relative: to start * to).
  Tween RotateQuaternion(Transform& transform, const Quat& to, float duration);
  /// Local scale to `to`.
  Tween Scale(Transform& transform, const Vec3& to, float duration);
  Tween Scale(Transform& transform, float to, float duration) {
    return Scale(transform, Vec3(to), duration);
  }
  /// Path tweens that can run at once without allocating, each with up to kPathBufferPoints
  /// points (the start included) at the default resolution; buffers made at start-up.
  static constexpr size_t kPathBufferCount = 16;
  static constexpr size_t kPathBufferPoints = 32;

  /// World position along a Catmull-Rom curve from where the object is when the delay ends
  /// through every waypoint (copied). With linear easing the speed along the curve is constant.
  /// Options: SetResolution, SetLookAt, SetRelative (waypoints as offsets from the start).
  /// No waypoints: the object stays put and the tween completes after `duration`.
  Tween MovePath(Transform& transform, std::span<const Vec3> waypoints, float duration);
  Tween MovePath(Transform& transform, std::initializer_list<Vec3> waypoints, float duration) {
    return MovePath(transform, std::span<const Vec3>(waypoints.begin(), waypoints.size()),
                    duration);
  }
  /// As MovePath, in the parent's space (local positions).
  Tween MoveLocalPath(Transform& transform, std::span<const Vec3> waypoints, float duration);

  /// Shakes the local position around where it is when the delay ends and puts it back there at
  /// the end. `strength` per axis in the parent's units; see shake_pattern.h for `vibrato`
  /// (changes per second) and `randomness` (degrees).
  Tween ShakePosition(Transform& transform, float duration, const Vec3& strength,
                      float vibrato = 10, float randomness = 90, bool fadeOut = true);
  /// As ShakePosition for the local rotation; `strength` in degrees per axis.
  Tween ShakeRotation(Transform& transform, float duration, const Vec3& strength,
                      float vibrato = 10, float randomness = 90, bool fadeOut = true);

  // ---- Colours ---------------------------------------------------------------------------------
  // Channels are clamped to 0..1 (overshooting eases stop at the limits).

  /// Colour (all four channels) of a component that implements ColorTweenTarget.
  template <class T>
  requires std::derived_from<T, Component> && std::derived_from<T, ColorTweenTarget> Tween
  Tint(T& target, const Color& to, float duration) {
    return Tint(static_cast<Component&>(target), static_cast<ColorTweenTarget&>(target), to,
                duration);
  }
  /// Colour of `target`, whose life is bounded by `owner` (the tween's target).
  Tween Tint(Component& owner, ColorTweenTarget& target, const Color& to, float duration);
  /// Alpha only; the other channels are left as they are each update.
  template <class T>
  requires std::derived_from<T, Component> && std::derived_from<T, ColorTweenTarget> Tween
  Fade(T& target, float alpha, float duration) {
    return Fade(static_cast<Component&>(target), static_cast<ColorTweenTarget&>(target), alpha,
                duration);
  }
  Tween Fade(Component& owner, ColorTweenTarget& target, float alpha, float duration);

  // ---- Anything else ---------------------------------------------------------------------------

  /// A float through `getter` (called once, when the delay ends) and `setter` (every update).
  /// Use SetTarget to tie its life to the object the lambdas touch.
  Tween To(std::function<float()> getter, std::function<void(float)> setter, float to,
           float duration);
  /// Calls `call` after `seconds`. Killing it without completing cancels the call; completing
  /// it calls it at once. OnComplete, if set, runs right after `call`.
  Tween DelayedCall(float seconds, std::function<void()> call);
  /// An empty sequence; see sequence.h.
  Sequence CreateSequence();

  // ---- Killing ---------------------------------------------------------------------------------
  // Each returns how many tweens it ended. With `complete`, each jumps to its end value and
  // runs OnComplete first; OnKill runs either way. Tweens created by those callbacks survive.

  /// Every tween with this id (sequence children included).
  int Kill(const TweenId& id, bool complete = false);
  /// Every tween whose target is `target`, or a component of `target`.
  int KillTarget(const HandleTarget& target, bool complete = false);
  int KillTarget(const Transform& transform, bool complete = false);
  /// Every tween, delayed call and sequence (children go with their sequences).
  int KillAll(bool complete = false);

  bool IsTweening(const TweenId& id) const;
  /// Tweens, delayed calls and sequences in the system (sequence children included).
  size_t activeCount() const { return live_; }

  // ---- Settings --------------------------------------------------------------------------------

  /// The ease of tweens created from now on that do not choose one. [Default: Ease::kOutQuad]
  void SetDefaultEase(Ease ease) { defaultEase_ = ease; }
  Ease defaultEase() const { return defaultEase_; }
  /// Grows the pool to hold `tweens` at once, so that creating them later does not allocate.
  void Reserve(size_t tweens);
  size_t capacity() const { return chunks_.size() * kChunkSize; }

  // ---- WorldSystem -----------------------------------------------------------------------------
  void OnPhase(World& world, FramePhase phase) override;
  /// Kills everything silently: at shutdown nothing is completed.
  void OnShutdown(World& world) override;

 private:
  friend class TweenRef;
  friend class Sequence;
  static constexpr size_t kChunkSize = 64;

  TweenSlot& At(uint32_t index) const;  // inline in tween_slot.h
  /// The live slot a handle names, or nullptr.
  TweenSlot* Resolve(uint32_t index, uint32_t generation) const;
  uint32_t Acquire(TweenKind kind);
  Tween MakeTween(TweenKind kind, float duration, const HandleTarget* target);
  Tween MakeTransformTween(TweenKind kind, Transform& transform, float duration);
  Tween MakeColorTween(TweenKind kind, Component& owner, ColorTweenTarget& target, const Vec4& to,
                       float duration);
  Tween MakePathTween(TweenKind kind, Transform& transform, std::span<const Vec3> waypoints,
                      float duration);
  Tween MakeShake(TweenKind kind, Transform& transform, float duration, const Vec3& strength,
                  float vibrato, float randomness, bool fadeOut);

  // Playing (tween_system.cpp, tween_values.cpp, sequence.cpp).
  void Tick(uint32_t index, float dt);
  /// Moves a tween or sequence to `elapsed` seconds (delay included) and applies its value.
  /// Returns true if it reached its end in this call. `silent` runs no callbacks.
  bool Advance(uint32_t index, double elapsed, bool silent);
  // A sequence's share of Advance: seek its loop and children to time `t` of `span`.
  bool PlaySequence(uint32_t index, double t, double span, bool silent);
  bool SeekLoop(uint32_t index, int loop, bool silent);
  bool SeekChildren(uint32_t index, double local, bool silent);
  void ResetChildrenToStart(uint32_t index);
  void FireComplete(uint32_t index);
  bool TargetAlive(const TweenSlot& slot) const;
  void CaptureStart(TweenSlot& slot);
  void ApplyValue(TweenSlot& slot, double time);

  // Ending.
  void KillSlot(uint32_t index, bool runKillCallback);
  void CompleteSlot(uint32_t index);
  void MarkDead(uint32_t index);
  template <class Match>
  int KillMatching(bool complete, Match&& match);
  void Collect();

  // Paths borrow pre-sized buffers for their life instead of each slot growing its own on its
  // first path: the first disc thrown from any slot then allocates nothing either.
  struct PathBuffers {
    std::vector<Vec3> points;
    CatmullRomPath path;
  };
  void BorrowPathBuffers(TweenSlot& slot);
  void ReturnPathBuffers(TweenSlot& slot);

  std::vector<std::unique_ptr<TweenSlot[]>> chunks_;
  std::vector<PathBuffers> pathSpares_;
  std::vector<uint32_t> freeList_;
  std::vector<uint32_t> active_;     // top-level slots in creation order (may hold dead ones)
  std::vector<uint32_t> graveyard_;  // killed slots waiting for the end of the tween phase
  std::vector<uint32_t> scratch_;    // matches of a kill, sorted by creation
  size_t live_ = 0;
  uint64_t nextSerial_ = 1;
  int depth_ = 0;             // > 0 while the tween phase runs
  bool activeStale_ = false;  // active_ holds ended or adopted slots
  Ease defaultEase_ = Ease::kOutQuad;
};

/// The world's tween system. The program must have added one (asserted).
TweenSystem& Tweens(World& world);

}  // namespace cs
