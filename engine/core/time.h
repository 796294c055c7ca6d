#pragma once
// The frame clock: scaled and unscaled frame time, the global time scale, the frame count.

#include <cstdint>

namespace cs {

class Time {
 public:
  /// Seconds of game time this frame: unscaled delta times the time scale.
  float deltaTime() const { return deltaTime_; }
  /// Seconds of real time this frame (what delayed calls that ignore the time scale count).
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  /// Game seconds since start.
  double time() const { return time_; }
  /// Real seconds since start.
  double unscaledTime() const { return unscaledTime_; }
  /// Index of the current frame, counted from 0.
  int64_t frameCount() const { return frameCount_; }

  /// Global time scale. [Limit: >= 0] [Default: 1]. The game writes 0.5 while aiming, 0.2 for a
  /// slow-motion death, 1 otherwise.
  float timeScale() const { return timeScale_; }
  /// Negative or non-finite values are refused with an error line.
  void SetTimeScale(float scale);

  /// Frames per second the loop aims for. [Default: 60]
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps > 0 ? fps : 60; }

  /// Longest real frame the clock accepts; longer stalls (a debugger, a slow load) are clamped
  /// so that nothing jumps. [Units: s] [Default: 1/3]
  static constexpr float kMaxDelta = 1.0f / 3.0f;
  /// The step of the fixed clock used by headless and scripted runs. [Units: s]
  static constexpr float kFixedDelta = 1.0f / 60.0f;

  /// Starts frame `frameCount() + 1` (or frame 0 the first time) lasting `realSeconds`.
  void BeginFrame(float realSeconds);

 private:
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  double time_ = 0;
  double unscaledTime_ = 0;
  int64_t frameCount_ = -1;
  float timeScale_ = 1;
  int targetFrameRate_ = 60;
};

}  // namespace cs
