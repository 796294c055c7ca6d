#include "app/touch_router.h"

namespace cs::app {

void TouchRouter::Apply(const DeviceTouch& touch, int64_t frame) {
  if (!recorder_) {
    switch (touch.kind) {
      case DeviceTouch::Kind::kDown:
        input_.TouchDown(touch.fingerId, touch.px);
        break;
      case DeviceTouch::Kind::kMove:
        input_.TouchMove(touch.fingerId, touch.px);
        break;
      case DeviceTouch::Kind::kUp:
        input_.TouchUp(touch.fingerId, touch.px);
        break;
    }
    return;
  }
  const glm::vec2 screen = input_.screenSize();
  if (touch.kind == DeviceTouch::Kind::kDown) {
    if (primary_ != -1) return;
    primary_ = touch.fingerId;
    last_ = recorder_->Down(frame, touch.px, screen);
    input_.TouchDown(0, last_);
    return;
  }
  if (touch.fingerId != primary_) return;
  if (touch.kind == DeviceTouch::Kind::kMove || touch.px != last_) {
    // A lift away from the last position is recorded as a move there first: the script's `up`
    // has no position of its own.
    const glm::vec2 px = recorder_->Move(frame, touch.px, screen);
    if (px != last_) input_.TouchMove(0, px);
    last_ = px;
  }
  if (touch.kind == DeviceTouch::Kind::kUp) {
    recorder_->Up(frame);
    input_.TouchUp(0, last_);
    primary_ = -1;
  }
}

}  // namespace cs::app
