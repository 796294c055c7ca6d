#pragma once
// GizmoLines: coloured world-space line segments that authoring aids draw for one frame
// (outlines of ranges, paths, trigger volumes), shown by the debug overlay over the scene.
//
// Contract:
// - Producers call Add() any time during the frame; nothing is drawn immediately.
// - The consumer (the debug overlay, in its render phase) projects lines() with the main camera,
//   draws them and then calls Clear(), so each segment shows for exactly one frame: an aid that
//   wants a permanent outline adds it every frame.
// - Memory: the capacity is reserved once, up front; Add() never allocates. Beyond the capacity
//   segments are dropped and counted (droppedCount()), never grown into. In a run without an
//   overlay (headless) nobody clears the buffer: it fills once and then drops, so drawing aids
//   cost nothing there and memory stays bounded.
// - Main thread only. `Shared()` is the process-wide buffer that game code draws into; a world
//   has one main camera and one overlay at a time, so one buffer serves every world in turn.

#include <cstddef>
#include <span>
#include <vector>

#include "engine/core/math.h"

namespace cs {

struct GizmoLine {
  Vec3 from{0};  ///< [Units: m] world space
  Vec3 to{0};    ///< [Units: m] world space
  Color color;
};

class GizmoLines {
 public:
  /// Enough for dozens of 100-segment circles a frame.
  static constexpr size_t kDefaultCapacity = 8192;

  /// [Limit: > 0] segments held per frame; reserved here, once.
  explicit GizmoLines(size_t capacity = kDefaultCapacity);

  /// The process-wide buffer (created on first use with kDefaultCapacity).
  static GizmoLines& Shared();

  /// Queues one segment for this frame; dropped (and counted) when the buffer is full.
  void Add(const Vec3& from, const Vec3& to, const Color& color);
  /// Forgets this frame's segments and the drop count; the capacity stays.
  void Clear();

  /// This frame's segments, in the order they were added.
  std::span<const GizmoLine> lines() const { return lines_; }
  size_t capacity() const { return capacity_; }
  /// Segments refused since the last Clear() because the buffer was full.
  size_t droppedCount() const { return dropped_; }

 private:
  std::vector<GizmoLine> lines_;
  size_t capacity_;
  size_t dropped_ = 0;
};

}  // namespace cs
