#pragma once
// Where one state is in its clip, and which events a step of time passes.
//
// The event rule: an event fires exactly once each time playback passes its time. A step covers
// the interval (from, to] of clip time — [0, to] for the very first step of a pass, so that an
// event at 0 fires when the state starts and at each loop. Consecutive steps share their ends,
// so no event is missed or repeated however the time is cut into frames (time scale 0.2, a
// stalled frame), and a step longer than the clip fires the events of every loop it crosses, up
// to kMaxLoopsPerStep loops (a pathological clip of a millisecond cannot stall a frame).

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_clip.h"

namespace cs {

struct ClipPlayback {
  /// Loops crossed by one step whose events still fire; further loops are skipped silently.
  static constexpr int kMaxLoopsPerStep = 8;

  float time = 0;       ///< [Units: s] position in the clip, 0 .. duration
  double elapsed = 0;   ///< [Units: s] clip time played since the state started
  bool atStart = true;  ///< nothing played yet in this pass: an event at exactly 0 is due

  void Restart() { *this = ClipPlayback{}; }

  /// Played time in clip lengths: 0.5 halfway through the first pass, 2.25 a quarter into the
  /// third loop. A non-looping clip keeps counting past 1 while it holds its last pose.
  float normalizedTime(const AnimationClip& clip) const {
    return static_cast<float>(elapsed / static_cast<double>(clip.duration));
  }

  /// Moves on by `dt` seconds of clip time (negative counts as 0) and calls
  /// `onEvent(const ClipEvent&)` for each event passed, in order. `onEvent` returns false to
  /// stop at once (its animator was destroyed or switched state); Advance then returns false,
  /// and the position stays at that event, so that resuming never fires it again.
  template <class OnEvent>
  bool Advance(const AnimationClip& clip, bool loop, float dt, OnEvent&& onEvent) {
    dt = std::max(dt, 0.0f);
    elapsed += dt;
    const float duration = clip.duration;
    float from = time;
    bool inclusive = atStart;
    atStart = false;
    float remaining = dt;
    for (int loops = 0;; ++loops) {
      float to = from + remaining;
      const bool wraps = loop && to >= duration;
      if (wraps || !loop) to = std::min(to, duration);
      if (!FireEvents(clip, from, to, inclusive, onEvent)) return false;
      if (!wraps) {
        time = to;
        return true;
      }
      remaining = std::max(remaining - (duration - from), 0.0f);
      from = 0;
      inclusive = true;
      if (loops == kMaxLoopsPerStep) {
        time = std::fmod(remaining, duration);
        return true;
      }
    }
  }

 private:
  template <class OnEvent>
  bool FireEvents(const AnimationClip& clip, float from, float to, bool inclusive,
                  OnEvent& onEvent) {
    for (size_t i = clip.FirstEventAtOrAfter(from); i < clip.events.size(); ++i) {
      const ClipEvent& e = clip.events[i];
      if (e.time > to) break;
      if (e.time == from && !inclusive) continue;
      if (!onEvent(e)) {
        time = e.time;
        return false;
      }
    }
    return true;
  }
};

}  // namespace cs
