#pragma once

#include <array>

#include <glm/glm.hpp>

namespace cs {

/// One finger on the screen.
struct Touch {
  int id = -1;               ///< finger id as the device (or script) reports it
  glm::vec2 position{0.0f};  ///< [Units: px] origin top-left of the window, x right, y down
};

/// Per-frame touch state, with the "primary touch" the game plays with.
///
/// - Frame protocol: the frame loop calls BeginFrame() once at the start of each frame, then
///   feeds device or scripted events (TouchDown/TouchMove/TouchUp), then game code reads.
/// - The primary touch is the earliest-down touch still held. When it lifts while other
///   fingers stay down, released() is true and the next-earliest held finger becomes primary
///   (held() stays true; pressed() is not raised, that finger did not go down this frame).
/// - A down and an up of the primary in the same frame: pressed() and released() are both
///   true, held() is false.
/// - Multi-touch off: only the first finger that goes down counts; other fingers are ignored
///   entirely (downs, moves and ups) until it lifts.
/// - Event hazards are tolerated, never asserted: a down for a finger already held acts as a
///   move, moves/ups of unknown fingers are ignored, fingers beyond kMaxTouches are ignored.
/// - No heap allocation: touches live in a fixed array.
class Input {
 public:
  /// Most phones report at most 10 fingers; more are ignored.
  static constexpr int kMaxTouches = 10;

  /// Clears pressed()/released() of the previous frame. Held touches stay held.
  void BeginFrame();

  void TouchDown(int fingerId, glm::vec2 px);
  void TouchMove(int fingerId, glm::vec2 px);
  void TouchUp(int fingerId, glm::vec2 px);

  // Primary touch.
  bool held() const { return count_ > 0; }
  bool pressed() const { return pressed_; }
  bool released() const { return released_; }
  /// [Units: px] Last known position of the primary touch, kept after release; (0,0) before any.
  glm::vec2 position() const { return position_; }
  /// Finger id of the primary touch (kept after release); -1 when none has been seen.
  int touchId() const { return touchId_; }

  /// Default true. Turning it off while several fingers are held keeps only the primary one;
  /// the others are dropped silently (no release is reported for them).
  void SetMultiTouchEnabled(bool enabled);
  bool multiTouchEnabled() const { return multiTouch_; }

  /// All held touches, earliest down first (touch(0) is the primary). With multi-touch off,
  /// at most one.
  int touchCount() const { return count_; }
  /// [Limit: 0 <= i < touchCount()]
  const Touch& touch(int i) const;

  /// [Units: px] Size of the window; scripts give positions as fractions of it.
  /// Default 540x960 (half of the 1080x1920 reference canvas).
  void SetScreenSize(glm::vec2 px) { screenSize_ = px; }
  glm::vec2 screenSize() const { return screenSize_; }

 private:
  int Find(int fingerId) const;
  void Remove(int index);
  void FollowPrimary();

  std::array<Touch, kMaxTouches> touches_{};
  int count_ = 0;
  bool pressed_ = false;
  bool released_ = false;
  glm::vec2 position_{0.0f};
  int touchId_ = -1;
  bool multiTouch_ = true;
  glm::vec2 screenSize_{540.0f, 960.0f};
};

}  // namespace cs
