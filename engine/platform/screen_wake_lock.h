#pragma once
// ScreenWakeLock: keeps a phone's screen from dimming and locking while the player plays with
// no touch for a while (watching the enemies come), and lets it sleep again otherwise.
//
//   ScreenWakeLock wake;
//   wake.Hold(levelInPlay && !inBackground);  // each frame; only changes reach the platform
//
// Contract:
// - Hold(true) asks the platform to keep the screen on, Hold(false) lets it go; a call that
//   repeats the last one does nothing, so calling it every frame costs a comparison.
// - In a browser (the web build) the page holds a screen wake lock
//   (navigator.wakeLock.request("screen")) while it is asked to and is visible, lets it go when
//   hidden and takes it again when shown (app/web/phone.js). A browser without wake locks or
//   one that refuses is normal: the screen then dims as the phone's settings say.
// - On the desktop it does nothing: SDL already keeps the screen saver off while a window is
//   open.
// - Destroying a lock that is held lets it go. Main thread only.

namespace cs {

class ScreenWakeLock {
 public:
  ScreenWakeLock() = default;
  ~ScreenWakeLock() { Hold(false); }
  ScreenWakeLock(const ScreenWakeLock&) = delete;
  ScreenWakeLock& operator=(const ScreenWakeLock&) = delete;

  /// Keep the screen on (true) or let it sleep (false). [Default: let it sleep]
  void Hold(bool on);
  bool held() const { return held_; }

 private:
  bool held_ = false;
};

}  // namespace cs
