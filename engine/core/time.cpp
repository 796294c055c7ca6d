/*
 * Advances both clocks from one clamped delta: at time scale 0.5, a stall of 1 s adds 1/3 s of
 * unscaled time and 1/6 s of game time.
 */
#include "engine/core/time.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace cs {

void Time::SetTimeScale(float scale) {
  if (!std::isfinite(scale) || scale < 0) {
    log::Error("Time: refused time scale {} (must be a finite value >= 0)", scale);
    return;
  }
  timeScale_ = scale;
}

void Time::BeginFrame(float realSeconds) {
  if (!std::isfinite(realSeconds) || realSeconds < 0) realSeconds = 0;
  unscaledDeltaTime_ = std::min(realSeconds, kMaxDelta);
  deltaTime_ = unscaledDeltaTime_ * timeScale_;
  ++frameCount_;
  time_ += deltaTime_;
  unscaledTime_ += unscaledDeltaTime_;
}

}  // namespace cs
