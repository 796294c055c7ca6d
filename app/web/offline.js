// The page's side of the service worker (sw.js): installs it once the first frame is drawn (so
// its download of the build does not compete with the game's own), and handles a new build.
//
// A new build never replaces the code of a run: it installs and waits. While it waits the page
// offers a restart (a small note at the top, shown on the main menu only, never over play;
// a tap dismisses it). The next start of the game, if it is the only page of the game open,
// lets the new build take over before the game begins and loads again from it.
(function () {
  "use strict";
  if (!("serviceWorker" in navigator)) return;
  var workers = navigator.serviceWorker;
  var note = null;
  var dismissed = false;

  function game() { return window.curveshot; }

  function onMainMenu() {
    var line = game() ? game().state() : "";
    if (!line) return true;  // not started yet
    try {
      return JSON.parse(line).hud === "MAIN_MENU";
    } catch (e) {
      return false;
    }
  }

  // The note: built here, so the page's markup stays as it is. One line at the top, below the
  // notch, where the main menu shows nothing (its buttons are at the bottom, its title lower).
  function offerRestart() {
    if (note || dismissed) return;
    note = document.createElement("div");
    note.id = "update";
    note.setAttribute("role", "status");
    note.textContent = "New version ready: restart to play it  ✕";
    note.style.cssText =
        "position: fixed; left: 0; right: 0; margin: 0 auto; width: max-content;" +
        "max-width: calc(100% - 24px); top: calc(8px + env(safe-area-inset-top, 0px));" +
        "padding: 6px 12px;" +
        "color: #ffffff; background: rgba(23, 28, 51, 0.92); border-radius: 10px;" +
        "font: 14px/1.3 system-ui, sans-serif; text-align: center; cursor: pointer;" +
        "touch-action: manipulation; z-index: 2;";
    note.hidden = !onMainMenu();
    note.addEventListener("click", function () {
      dismissed = true;
      note.hidden = true;
    });
    document.body.appendChild(note);
    // Shown on the main menu only: a level being played keeps its whole screen.
    setInterval(function () {
      note.hidden = dismissed || !onMainMenu();
    }, 500);
  }

  // A start with a new build waiting: it takes over now, before the game has begun, and the page
  // loads again from it. When the game has already begun (a slow answer), the run keeps its code
  // and the note offers the restart.
  workers.getRegistration().then(function (registration) {
    if (!registration || !registration.waiting || !workers.controller) return;
    workers.addEventListener("controllerchange", function () {
      if (!game() || !game().firstFrame) location.reload();
      else offerRestart();
    });
    registration.waiting.postMessage("take-over");
  });

  function watch(registration) {
    // Another page of the game kept the new build from taking over at this start.
    if (registration.waiting && workers.controller) offerRestart();
    registration.addEventListener("updatefound", function () {
      var incoming = registration.installing;
      if (!incoming) return;
      incoming.addEventListener("statechange", function () {
        // Installed beside a running build (not the first visit's install): it waits.
        if (incoming.state === "installed" && workers.controller) offerRestart();
      });
    });
    // A game left open for days looks for a new build whenever it comes back to the screen.
    document.addEventListener("visibilitychange", function () {
      if (document.visibilityState === "visible") registration.update().catch(function () {});
    });
  }

  function register() {
    workers.register("sw.js").then(watch, function (error) {
      // The game plays on; it only will not start without the server.
      console.warn("curveshot: sw.js: the game cannot be made to play offline: " + error);
    });
    // Ask the browser to keep the cache and the saves under storage pressure (granted quietly
    // to installed apps; a refusal changes nothing).
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
  }

  var waited = 0;
  (function whenDrawn() {
    if ((game() && game().firstFrame !== null) || waited > 60000) return register();
    waited += 250;
    setTimeout(whenDrawn, 250);
  })();
})();
