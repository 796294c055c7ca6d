// Sequences: building the timeline (the Sequence handle) and playing it (TweenSystem).
#include "engine/tween/sequence.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/tween/tween_slot.h"
#include "engine/tween/tween_system.h"

namespace cs {
namespace {

// Negative, infinite and NaN times become 0, so a bad argument cannot upset the sort order of the
// items or the sequence's length.
double CheckedTime(float seconds, const char* what) {
  if (std::isfinite(seconds) && seconds >= 0) return seconds;
  log::Error("Sequence: {} of {} s is not a finite value >= 0; using 0", what, seconds);
  return 0;
}

// Items are kept sorted by start time (ties in the order added) so that a child that starts
// later reads its start value after the earlier ones have been brought up to date, whatever
// order the timeline was built in.
void InsertInTimeOrder(std::vector<SequenceItem>& items, SequenceItem item) {
  // `upper_bound` lands after equal times, which keeps ties in the order added: into starts 0, 1,
  // 1, 2 a new item at 1 goes just before the 2.
  auto at = std::upper_bound(items.begin(), items.end(), item.at,
                             [](double t, const SequenceItem& other) { return t < other.at; });
  items.insert(at, std::move(item));
}

}  // namespace

// ---- Building -----------------------------------------------------------------------------------

Sequence& Sequence::Append(const TweenRef& tween) {
  // The current length is the start time, and `Add` then extends it: appending a 2 s tween and a 1
  // s tween puts them at 0 and 2 and leaves a length of 3.
  if (const TweenSlot* s = slot()) Add(s->sequenceDuration, tween);
  return *this;
}

Sequence& Sequence::Join(const TweenRef& tween) {
  // `lastItemAt` is moved by added tweens and callbacks but not by `AppendInterval`, so a join
  // after a gap still starts with the item before the gap.
  if (const TweenSlot* s = slot()) Add(s->lastItemAt, tween);
  return *this;
}

Sequence& Sequence::Insert(float atSeconds, const TweenRef& tween) {
  Add(CheckedTime(atSeconds, "insert time"), tween);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  TweenSlot* s = slot();
  if (!s) return *this;
  if (s->started) {
    log::Error(
        "Sequence: cannot add an interval once the sequence plays; build it when you create it");
    return *this;
  }
  // A gap is no item, only extra length. At the end of the timeline it therefore becomes a pause
  // within each loop.
  s->sequenceDuration += CheckedTime(seconds, "interval");
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> call) {
  if (const TweenSlot* s = slot()) AddCallback(s->sequenceDuration, std::move(call));
  return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> call) {
  AddCallback(CheckedTime(atSeconds, "callback time"), std::move(call));
  return *this;
}

void Sequence::AddCallback(double at, std::function<void()> call) {
  TweenSlot* s = slot();
  if (!s) return;
  if (s->started) {
    log::Error(
        "Sequence: cannot add a callback once the sequence plays; build it when you create it");
    return;
  }
  if (!call) return;
  SequenceItem item;
  item.at = at;
  item.isCallback = true;
  item.call = std::move(call);
  InsertInTimeOrder(s->items, std::move(item));
  s->lastItemAt = at;
  // A callback beyond the end stretches the timeline so that the playhead can reach it: one at 5 s
  // on a 3 s sequence makes it 5 s long.
  s->sequenceDuration = std::max(s->sequenceDuration, at);
}

// Checks everything before it changes anything, so a refused tween stays as it was and goes on by
// itself. Once accepted, the child gets this sequence as parent and an item that records when it
// starts and how long it takes.
void Sequence::Add(double at, const TweenRef& tween) {
  TweenSlot* s = slot();
  if (!s) return;
  // An index means something only within its own system's pool, so a handle from another system is
  // treated like a dead one.
  TweenSlot* child = tween.system_ == system_ ? tween.slot() : nullptr;
  const char* problem = nullptr;
  if (s->started)
    problem = "the sequence already plays; build it when you create it";
  else if (!child)
    problem = "the tween is not active (killed, completed, or from another world)";
  else if (child->started || child->elapsed > 0)
    problem = "the tween already plays; add it in the frame you create it";
  else if (child->parent != kNoParent)
    problem = "the tween already belongs to a sequence";
  // Walks from this sequence up through its parents. Meeting the tween on the way means it already
  // contains this sequence (or is it), and adding it would close a cycle that seeking could never
  // leave.
  for (uint32_t p = index_; !problem && p != kNoParent; p = system_->At(p).parent)
    if (p == tween.index_) problem = "a sequence cannot contain itself";
  if (problem) {
    log::Error("Sequence: cannot add a tween: {}", problem);
    return;
  }
  // Must come before the span is computed, since an endless child has no end to place on the
  // timeline.
  if (child->loops < 0) {
    log::Warn("Sequence: an endlessly looping tween plays one loop inside a sequence");
    child->loops = 1;
  }
  SequenceItem item;
  item.at = at;
  // The child's delay counts as part of its span: a delay of 0.5 s with a play span of 2 s gives
  // 2.5, so an item at 3 s ends at 5.5.
  item.span = child->delay + PlaySpan(*child);
  item.index = tween.index_;
  item.generation = tween.generation_;
  // With a parent set, `SetDelay` and `SetLoops` refuse changes, so both stay as they were when
  // the span was measured.
  child->parent = index_;
  system_->activeStale_ = true;
  const double itemEnd = at + item.span;
  InsertInTimeOrder(s->items, std::move(item));
  s->lastItemAt = at;
  s->sequenceDuration = std::max(s->sequenceDuration, itemEnd);
}

// ---- Playing ------------------------------------------------------------------------------------

bool TweenSystem::PlaySequence(uint32_t index, double t, double span, bool silent) {
  TweenSlot& slot = At(index);
  // Splits the play time into a loop number and a progress within that loop. In a loop that plays
  // backwards the progress is mirrored below: 0.25 of a 4 s timeline seeks to 3 s.
  const LoopPoint at = LoopPosition(std::clamp(t, 0.0, span), slot.sequenceDuration, slot.loops);
  if (!SeekLoop(index, at.loop, silent)) return false;
  const double progress = PlaysBackwards(slot, at.loop) ? 1 - at.progress : at.progress;
  return SeekChildren(index, slot.sequenceDuration * progress, silent);
}

// Moves the playhead from loop to loop, one at a time, so that a long frame skipping several short
// loops still runs their callbacks and child ends. Returns false once the slot no longer holds
// this sequence, after which the caller must not touch it.
bool TweenSystem::SeekLoop(uint32_t index, int loop, bool silent) {
  TweenSlot& slot = At(index);
  const uint32_t generation = slot.generation;
  const double d = slot.sequenceDuration;
  const bool restart = slot.loopType != LoopType::kYoyo;
  while (slot.playheadLoop < loop) {
    // Finish this loop (its last callbacks and children's ends) before the next one begins.
    if (!SeekChildren(index, PlaysBackwards(slot, slot.playheadLoop) ? 0 : d, silent)) return false;
    ++slot.playheadLoop;
    if (restart) {
      // Going back from the end visits the items in reverse, so of several children on one value
      // the earliest is restored last and its start value stays. It is silent because this jump is
      // not playback.
      SeekChildren(index, 0, true);
      ResetChildrenToStart(index);
    }
  }
  // The mirror case for rewinding: return to the point where the current loop began, then step to
  // the end of the one before. A yoyo needs no jump, as neighbouring loops meet at the same point.
  while (slot.playheadLoop > loop) {
    if (!SeekChildren(index, PlaysBackwards(slot, slot.playheadLoop) ? d : 0, silent)) return false;
    --slot.playheadLoop;
    if (restart) SeekChildren(index, d, true);
  }
  return slot.generation == generation;
}

// Moves the playhead to `local` and brings each item it affects up to date, in time order forwards
// and in reverse backwards. Returns false when a callback ended the sequence, so that callers stop
// using the slot.
bool TweenSystem::SeekChildren(uint32_t index, double local, bool silent) {
  TweenSlot& slot = At(index);
  const uint32_t generation = slot.generation;
  const double from = slot.playhead;
  if (local == from) return true;
  slot.playhead = local;
  const bool forward = local > from;
  const size_t n = slot.items.size();
  for (size_t k = 0; k < n; ++k) {
    SequenceItem& item = slot.items[forward ? k : n - 1 - k];
    if (item.isCallback) {
      // The interval leaves out the point departed from and includes the point reached, so a
      // callback hit exactly runs once. At 2 s it runs on a move from 1 to 2 but not on the next
      // from 2 to 3.
      const bool crossed =
          forward ? from < item.at && item.at <= local : local <= item.at && item.at < from;
      if (crossed && !silent && !InvokeCallback(slot, item.call)) return false;
      continue;
    }
    // A child killed by itself leaves its item behind; it no longer resolves and is skipped.
    const TweenSlot* child = Resolve(item.index, item.generation);
    if (!child) continue;
    const double raw = local - item.at;
    double to;
    if (raw < 0) {
      // Before its start: only a child that has played goes back to its start value.
      if (!child->started || child->elapsed <= 0) continue;
      to = 0;
    } else {
      to = std::min(raw, item.span);
      // A child that is done (or not moved) is left alone, so that it does not fight later
      // children tweening the same value.
      if (child->started && child->elapsed == to) continue;
    }
    Advance(item.index, to, silent);
    // Advancing a child can run user callbacks that kill this sequence; the changed generation
    // reveals it before the next item is read.
    if (slot.generation != generation) return false;
  }
  return true;
}

// Resets bookkeeping only and applies no values, so the children must already have been taken back
// to their start values. Nested sequences are reset too, or their callbacks at time 0 would stay
// silent in the next loop.
void TweenSystem::ResetChildrenToStart(uint32_t index) {
  TweenSlot& slot = At(index);
  slot.playhead = -1;  // callbacks at time 0 run again
  for (const SequenceItem& item : slot.items) {
    if (item.isCallback) continue;
    TweenSlot* child = Resolve(item.index, item.generation);
    if (!child) continue;
    if (child->kind == TweenKind::kSequence) {
      ResetChildrenToStart(item.index);
      child->playheadLoop = 0;
    }
    // Below any real time: the next forward pass counts as arriving from before the start.
    child->elapsed = -1;
  }
}

}  // namespace cs
