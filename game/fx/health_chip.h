#pragma once
// HealthChip: a pale strip behind a health bar's fill that lags behind it, so that a hit shows
// for a moment how much it took. Appearance only: it reads the bar and writes nothing but its
// own image's fill amount.
//
// - Each frame, after the game's updates: when the bar's fill drops, the chip holds its place for
//   `_delay` seconds, then drains towards the fill at `_speed`; when the fill rises, the chip
//   follows at once. Real (unscaled) time, so a slow-motion death drains at the same pace.
// - The chip's image is the one on its own object (a filled image, like the bar's).

#include "engine/core/component.h"
#include "engine/core/field.h"

namespace cs {
class UiImage;
}

namespace curveshot {

class HealthChip final : public cs::Component {
 public:
  CS_COMPONENT(HealthChip)

  cs::Ref<cs::UiImage> _fill;  ///< the bar's fill it follows
  float _delay = 0.35f;        ///< [Units: s] of real time it holds after a drop
  float _speed = 1.2f;         ///< [Units: fill per s] how fast it drains afterwards

  void DescribeFields(cs::FieldVisitor& v) override;

 protected:
  void OnCreated() override;
  void OnLateUpdate() override;

 private:
  cs::Ref<cs::UiImage> image_;
  float lastFill_ = -1;  // the bar's fill seen last frame (-1: none yet)
  float hold_ = 0;       // [s] left before draining
};

}  // namespace curveshot
