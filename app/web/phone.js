// The page's manners on a phone, run before the program starts (linked after pre.js):
//   - no browser gesture takes the finger from the game: no scrolling, pinching, pull to
//     refresh, long-press menu, text selection or double-tap zoom (with the CSS in index.html);
//   - the safe area: the screen edges a notch or the home indicator covers, from the browser's
//     env(safe-area-inset-*), told to the program in screen pixels at the start and whenever
//     they change (the phone turned);
//   - the screen wake lock: held while the game asks for it (a level in play) and the page is
//     visible, let go when the page is hidden or the game no longer asks, taken again on return.
(function () {
  "use strict";

  // ---- Gestures ---------------------------------------------------------------------------
  // touch-action: none (index.html) already keeps Chromium's pans and zooms off the page; these
  // cover the rest: Safari's pinch (gesture*), its pull and bounce (touchmove), the menus and
  // the selection a long press opens, a double tap's zoom. The game's own listeners still see
  // every event: preventDefault stops only the browser's default action.
  function refuse(event) {
    if (event.cancelable) event.preventDefault();
  }
  var notPassive = { passive: false, capture: true };
  ["touchmove", "gesturestart", "gesturechange", "gestureend", "contextmenu", "selectstart",
   "dblclick"].forEach(function (type) {
    document.addEventListener(type, refuse, notPassive);
  });

  // ---- Safe area --------------------------------------------------------------------------
  // env() is only readable through a style, so two empty boxes are sized by the insets: one is
  // left × top, the other right × bottom. A change of any inset resizes one of them, which a
  // ResizeObserver hears, whatever made it change (a turn, the browser's own bars).
  function insetBox(width, height) {
    var box = document.createElement("div");
    box.setAttribute("aria-hidden", "true");
    box.style.cssText = "position:fixed;top:0;left:0;visibility:hidden;pointer-events:none;" +
        "width:env(safe-area-inset-" + width + ",0px);height:env(safe-area-inset-" + height +
        ",0px)";
    document.documentElement.appendChild(box);
    return box;
  }
  var topLeft = insetBox("left", "top");
  var bottomRight = insetBox("right", "bottom");
  var running = false;  // the program can take calls
  var sent = "";

  // In screen pixels, as --safe-area gives them: the canvas is drawn at the pixel ratio.
  function sendSafeArea() {
    if (!running) return;
    var ratio = window.devicePixelRatio || 1;
    var a = topLeft.getBoundingClientRect();
    var b = bottomRight.getBoundingClientRect();
    var px = function (css) { return Math.max(0, Math.round(css * ratio)); };
    var insets = [px(a.height), px(b.height), px(a.width), px(b.width)];  // top bottom left right
    var key = insets.join(",");
    if (key === sent) return;
    sent = key;
    Module["_curveshot_safe_area"](insets[0], insets[1], insets[2], insets[3]);
  }
  if (typeof ResizeObserver === "function") {
    var watcher = new ResizeObserver(sendSafeArea);
    watcher.observe(topLeft);
    watcher.observe(bottomRight);
  }
  addEventListener("resize", sendSafeArea);  // the pixel ratio changes the pixels, not the boxes

  // Before the program's main: its first frame is laid out with the insets already.
  var initialized = Module["onRuntimeInitialized"];
  Module["onRuntimeInitialized"] = function () {
    if (initialized) initialized();
    running = true;
    sendSafeArea();
  };

  // ---- Screen wake lock -------------------------------------------------------------------
  // The browser lets a page's lock go by itself when the page is hidden; it is let go here too
  // (a page can be told it is hidden before the browser acts), and taken again when the page
  // is shown while the game still asks. A refusal (battery saver, a browser without wake
  // locks) leaves the screen to the phone's settings; it is said once on the console.
  var wanted = false;
  var sentinel = null;
  var asking = false;
  var refusalTold = false;

  function visible() {
    return document.visibilityState === "visible";
  }

  function takeWakeLock() {
    if (!wanted || !visible() || sentinel || asking) return;
    if (!navigator.wakeLock || typeof navigator.wakeLock.request !== "function") return;
    asking = true;
    navigator.wakeLock.request("screen").then(function (lock) {
      asking = false;
      lock.addEventListener("release", function () {
        if (sentinel === lock) sentinel = null;
      });
      sentinel = lock;
      // Asked for meanwhile to let go, or hidden while the request was out.
      if (!wanted || !visible()) letWakeLockGo();
    }, function (error) {
      asking = false;
      if (refusalTold) return;
      refusalTold = true;
      console.warn("curveshot: the screen may dim during play: no wake lock (" + error + ")");
    });
  }

  function letWakeLockGo() {
    var lock = sentinel;
    sentinel = null;
    if (lock) lock.release().catch(function () {});  // already let go by the browser
  }

  // Called by the program (engine/platform/screen_wake_lock.cpp) when what it wants changes.
  Module["curveshotScreenAwake"] = function (on) {
    wanted = on;
    if (on) takeWakeLock();
    else letWakeLockGo();
  };
  document.addEventListener("visibilitychange", function () {
    if (visible()) takeWakeLock();
    else letWakeLockGo();
  });
})();
