/*
 * Makes one image's fill trail another's: each late update compares the bar with its value a frame
 * earlier, then snaps up, holds or drains.
 */
#include "game/fx/health_chip.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_image.h"

namespace curveshot {

void HealthChip::DescribeFields(cs::FieldVisitor& v) {
  Field(v, "_fill", _fill);
  Field(v, "_delay", _delay);
  Field(v, "_speed", _speed);
}

void HealthChip::OnCreated() {
  image_ = object().GetComponent<cs::UiImage>();
}

void HealthChip::OnLateUpdate() {
  const cs::UiImage* bar = _fill.get();
  cs::UiImage* chip = image_.get();
  if (!bar || !chip) return;
  const float fill = bar->fillAmount;
  // A further drop during the hold restarts it in full; the -1 start value keeps the first frame
  // from counting as a drop.
  if (lastFill_ >= 0 && fill < lastFill_) hold_ = _delay;
  lastFill_ = fill;
  if (fill >= chip->fillAmount) {
    chip->fillAmount = fill;
    return;
  }
  const float dt = world().time().unscaledDeltaTime();
  if (hold_ > 0) {
    hold_ -= dt;
    return;
  }
  // With fill 0.5, chip 0.8, speed 1.2 and dt 0.1 the chip moves to 0.68; max stops it at the
  // bar's fill.
  chip->fillAmount = std::max(fill, chip->fillAmount - _speed * dt);
}

}  // namespace curveshot
