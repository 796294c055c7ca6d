#pragma once
// Sequences: tweens, gaps and callbacks laid out on one timeline that plays as a single tween.
//
// - A tween added to a sequence belongs to it: it is no longer updated on its own, its delay and
//   loops play inside the sequence (an infinite child plays one loop), and its OnComplete runs
//   each time the sequence plays it to its end. Set a child's duration, delay and loops before
//   adding it; a child must not have started playing and must not belong to another sequence.
// - Times are seconds from the start of the sequence (after the sequence's own delay).
// - Killing the sequence takes its children with it, without their callbacks. Killing a child
//   (by handle, id or target) removes only that child; the sequence plays on.
// - Children and callbacks are visited in order of their start times (ties: in the order they
//   were added) when playing forwards, and in reverse when a yoyo loop plays backwards. So a
//   child reads its start value after every earlier child has been brought up to date, and a
//   finished child is left alone rather than re-applied over later ones. A callback runs
//   whenever the playhead passes its time, in either direction.
// - A restart loop first plays to the end, then sets every child back to its start value.
//   Incremental loops are not supported on sequences and play as restart.
// - Content can only be added before the sequence starts playing.

#include <functional>

#include "engine/tween/tween.h"

namespace cs {

class Sequence final : public TweenOptions<Sequence> {
 public:
  Sequence() = default;

  /// Adds `tween` (a tween or a sequence) at the current end of the sequence.
  Sequence& Append(const TweenRef& tween);
  /// Adds `tween` at the start time of the previously added tween or callback, so that they
  /// play together.
  Sequence& Join(const TweenRef& tween);
  /// Adds `tween` at `atSeconds`, independent of the rest. [Limit: >= 0]
  Sequence& Insert(float atSeconds, const TweenRef& tween);
  /// Adds a gap of `seconds` at the end.
  Sequence& AppendInterval(float seconds);
  /// Adds a call at the current end.
  Sequence& AppendCallback(std::function<void()> call);
  /// Adds a call at `atSeconds`.
  Sequence& InsertCallback(float atSeconds, std::function<void()> call);

 private:
  friend class TweenSystem;
  Sequence(TweenSystem* system, uint32_t index, uint32_t generation)
      : TweenOptions(system, index, generation) {}
  void Add(double at, const TweenRef& tween);
  void AddCallback(double at, std::function<void()> call);
};

}  // namespace cs
