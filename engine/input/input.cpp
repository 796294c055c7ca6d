#include "engine/input/input.h"

#include <cassert>

namespace cs {

void Input::BeginFrame() {
  pressed_ = false;
  released_ = false;
}

void Input::TouchDown(int fingerId, glm::vec2 px) {
  if (Find(fingerId) >= 0) {
    // Some backends repeat a down (mouse and synthesised finger events); treat it as a move so
    // a finger never counts twice.
    TouchMove(fingerId, px);
    return;
  }
  if (count_ >= (multiTouch_ ? kMaxTouches : 1)) return;
  touches_[count_++] = Touch{fingerId, px};
  if (count_ == 1) {
    pressed_ = true;
    FollowPrimary();
  }
}

void Input::TouchMove(int fingerId, glm::vec2 px) {
  const int i = Find(fingerId);
  if (i < 0) return;
  touches_[i].position = px;
  if (i == 0) FollowPrimary();
}

void Input::TouchUp(int fingerId, glm::vec2 px) {
  const int i = Find(fingerId);
  if (i < 0) return;
  if (i == 0) {
    released_ = true;
    position_ = px;
  }
  Remove(i);
  // The next-earliest finger takes over, so aiming continues with the finger still down.
  if (i == 0 && count_ > 0) FollowPrimary();
}

void Input::SetMultiTouchEnabled(bool enabled) {
  multiTouch_ = enabled;
  if (!enabled && count_ > 1) count_ = 1;
}

const Touch& Input::touch(int i) const {
  assert(i >= 0 && i < count_ && "touch index out of range - check touchCount() first");
  return touches_[i];
}

int Input::Find(int fingerId) const {
  for (int i = 0; i < count_; ++i) {
    if (touches_[i].id == fingerId) return i;
  }
  return -1;
}

void Input::Remove(int index) {
  // Shift rather than swap: the order of the array is the order the fingers went down.
  for (int i = index; i + 1 < count_; ++i)
    touches_[i] = touches_[i + 1];
  --count_;
}

void Input::FollowPrimary() {
  position_ = touches_[0].position;
  touchId_ = touches_[0].id;
}

}  // namespace cs
