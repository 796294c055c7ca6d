// The page's side of the program, run before it starts (linked in front of curveshot.js):
// where the saves live, which options the page's address gives, and what reaches the console.
//
//   index.html?level=K&seed=S&frames=N&input=<url of an input script>
//
// window.curveshot, for tests and the curious:
//   state()      the last trace state line (a JSON string; "" before the first)
//   firstFrame   milliseconds from the page's start to the first frame drawn (null before)
//   ended        true once the run has ended (frames done, a quit, the page left)
//   saves        how many syncs of the data directory to IndexedDB have finished
//   saving()     true while a sync is running or queued
(function () {
  "use strict";
  var query = new URLSearchParams(location.search);
  var canvas = Module["canvas"];
  var message = document.getElementById("message");
  var inputUrl = query.get("input");
  var lastState = "";
  var syncing = false;
  var syncQueued = false;

  var page = {
    state: function () { return lastState; },
    firstFrame: null,
    ended: false,
    saves: 0,
    saving: function () { return syncing || syncQueued; },
  };
  window.curveshot = page;

  function show(text) {
    if (!message) return;
    message.textContent = text;
    message.hidden = !text;
  }

  // The options: the data directory on IndexedDB, the trace to the console (one line each),
  // the window at the canvas's size in device pixels, and what the address asks for. Each value
  // is one argument of its own; the program checks them as it checks a command line.
  var ratio = window.devicePixelRatio || 1;
  var size = function (css) { return String(Math.min(16384, Math.max(16, Math.round(css * ratio)))); };
  var args = ["--data-dir", "/data", "--trace", "/dev/stdout",
              "--width", size(canvas.clientWidth || innerWidth),
              "--height", size(canvas.clientHeight || innerHeight)];
  ["level", "seed", "frames"].forEach(function (name) {
    var value = query.get(name);
    if (value !== null) args.push("--" + name, value);
  });
  if (inputUrl !== null) args.push("--input", "/tmp/input.txt");
  Module["arguments"] = args;

  // The trace: state lines are kept for state() rather than printed (there is one for every
  // change of the game's state); log lines are printed once, from the log itself (stderr).
  Module["print"] = function (line) {
    if (line.indexOf('"ev":"state"') >= 0) {
      lastState = line;
      return;
    }
    if (line.indexOf('"ev":"log"') >= 0) return;
    console.log(line);
  };
  Module["printErr"] = function (line) {
    var text = line.replace(/\x1b\[[0-9;]*m/g, "");
    if (/^\[error\]/.test(text) || /^curveshot:/.test(text)) {
      console.error(text);
      if (/^curveshot:/.test(text)) show(text);  // the program refused to start
    } else if (/^\[warn\]/.test(text)) {
      console.warn(text);
    } else {
      console.log(text);
    }
  };

  // Sound: browsers keep a page's audio off until a touch, a click or a key lets it start.
  // SDL resumes it on the first press, but a finger's press does not count (only its lift
  // does), so a phone would stay silent; resume on every such event, also after the browser
  // has suspended it again (a call, another app playing).
  function resumeSound() {
    var audio = Module["SDL2"] && Module["SDL2"].audioContext;
    if (audio && audio.state === "suspended") audio.resume();
  }
  ["pointerup", "touchend", "mousedown", "keydown"].forEach(function (type) {
    document.addEventListener(type, resumeSound, true);
  });

  // "Downloading data... (1234/5678)" while the content comes in; the first frame hides it.
  Module["setStatus"] = function (text) {
    var got = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
    if (got && page.firstFrame === null && Number(got[2]) > 0)
      show("Loading… " + Math.floor((100 * Number(got[1])) / Number(got[2])) + "%");
  };

  Module["curveshotFirstFrame"] = function () {
    page.firstFrame = performance.now();
    show("");
  };
  Module["curveshotEnded"] = function () { page.ended = true; };
  // Leaving the page ended the run; a page the browser brings back from its back-forward cache
  // would show the last picture and nothing more, so it starts again (from what was saved).
  addEventListener("pageshow", function (event) {
    if (event.persisted) location.reload();
  });

  // IndexedDB is asynchronous, and a page being closed or reloaded is gone before a sync
  // started in its last moments lands; so each sync also keeps a copy of the store's file in
  // localStorage, which writes at once. The next start takes whichever copy is newer. The file
  // is small (a few KB) and whole after every commit (a rollback journal, never mid-write).
  var STORE = "/data/curveshot.db";
  var STASH = "curveshot:" + STORE;

  function stashStore() {
    var bytes;
    try {
      bytes = FS.readFile(STORE);
    } catch (e) {
      return;  // no store yet
    }
    var text = "";
    for (var i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    try {
      localStorage.setItem(STASH, JSON.stringify({ time: Date.now(), data: btoa(text) }));
    } catch (e) {
      // No room or no localStorage (some private modes): IndexedDB's copy is all there is.
    }
  }

  function restoreStash() {
    var saved = null;
    try {
      saved = JSON.parse(localStorage.getItem(STASH) || "null");
    } catch (e) {
      return;
    }
    if (!saved || typeof saved.time !== "number" || typeof saved.data !== "string") return;
    var synced = 0;
    try {
      synced = FS.stat(STORE).mtime.getTime();
    } catch (e) {
      // not in IndexedDB at all: the copy is newer
    }
    if (saved.time <= synced) return;
    var text;
    try {
      text = atob(saved.data);
    } catch (e) {
      return;  // damaged: the store opens IndexedDB's copy (or starts afresh)
    }
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    FS.writeFile(STORE, bytes);
    // The copy was taken between transactions: a journal beside it would belong to another.
    try {
      FS.unlink(STORE + "-journal");
    } catch (e) {}
  }

  // One sync at a time; a request during one runs once more after it, so the last write
  // is always covered and a burst of writes costs two syncs.
  Module["syncDataDir"] = function () {
    stashStore();
    if (syncing) {
      syncQueued = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) console.error("curveshot: the progress could not be saved to IndexedDB: " + error);
      else page.saves += 1;
      if (syncQueued) {
        syncQueued = false;
        Module["syncDataDir"]();
      }
    });
  };

  Module["preRun"] = [].concat(Module["preRun"] || []);
  Module["preRun"].push(function () {
    // The saves are read before the program starts, so its first read sees them.
    FS.mkdir("/data");
    FS.mount(IDBFS, {}, "/data");
    addRunDependency("curveshot-saves");
    FS.syncfs(true, function (error) {
      if (error) console.error("curveshot: the saved progress could not be read from IndexedDB: " + error);
      restoreStash();
      removeRunDependency("curveshot-saves");
    });
    if (inputUrl === null) return;
    addRunDependency("curveshot-input");
    fetch(inputUrl)
      .then(function (response) {
        if (!response.ok) throw new Error(response.status + " " + response.statusText);
        return response.text();
      })
      .then(function (text) { FS.writeFile("/tmp/input.txt", text); })
      .catch(function (error) {
        // The program then refuses to start, naming the missing script.
        console.error("curveshot: " + inputUrl + ": cannot fetch the input script: " + error.message);
      })
      .then(function () { removeRunDependency("curveshot-input"); });
  });
})();
