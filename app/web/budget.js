// The phone budget, the page's side (linked after pre.js, in front of curveshot.js): what each
// frame costs, the quality tier the frames are drawn at, and the busy-stage benchmark.
//
//   index.html?stats   also prints every frame's costs on the console, one JSON line each
//   index.html?bench   plays the busy stage (a benchmark level packed beside the content) on
//                      the scripted runs' fixed clock and prints its median simulation time
//
// window.curveshot.stats() returns the last frame's costs and the medians of the recent ones:
//   { frame, simMs, frameMs, intervalMs, tier, frames, medianSimMs, medianFrameMs,
//     medianIntervalMs }
//   simMs:      the simulation (the world's frame without the drawing) [ms]
//   frameMs:    the program's frame, input to present [ms]: its CPU share only, as the
//               browser's GPU process runs the queued drawing after the frame
//   intervalMs: the whole frame as the player waits for it, from the last animation frame to
//               this one [ms] (what --quality auto weighs in a page)
//   tier:    the rendering quality tier (auto: the governor steps down while frames run long);
//            each change is also a console line "curveshot: quality tier <name>"
//   frames:  frames reported so far; the medians cover the last RECENT of them
// window.curveshot.bench is null until a ?bench run has measured its frames, then
//   { frames, medianSimMs, medianFrameMs, medianIntervalMs, tier } (also printed on the console as "bench: ...").
(function () {
  "use strict";
  var query = new URLSearchParams(location.search);
  var page = window.curveshot;
  var RECENT = 120;
  var recentSim = new Float64Array(RECENT);
  var recentFrame = new Float64Array(RECENT);
  var recentInterval = new Float64Array(RECENT);
  var last = { frame: -1, simMs: 0, frameMs: 0, intervalMs: 0 };
  var lastAt = null;
  var intervals = 0;
  var reported = 0;
  var tier = null;
  var tierPtr = 0;
  var tierLength = -1;

  function median(values, count) {
    if (count === 0) return null;
    var sorted = Array.prototype.slice.call(values, 0, count).sort(function (a, b) { return a - b; });
    var mid = count >> 1;
    return count & 1 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
  }
  function round3(ms) { return ms === null ? null : Math.round(ms * 1000) / 1000; }

  page.stats = function () {
    var n = Math.min(reported, RECENT);
    return { frame: last.frame, simMs: round3(last.simMs), frameMs: round3(last.frameMs),
             intervalMs: round3(last.intervalMs), tier: tier, frames: reported,
             medianSimMs: round3(median(recentSim, n)),
             medianFrameMs: round3(median(recentFrame, n)),
             medianIntervalMs: round3(median(recentInterval, Math.min(intervals, RECENT))) };
  };
  page.bench = null;

  // The benchmark: the frames the script's comment names, out of the run's BENCH_FRAMES.
  var bench = query.has("bench");
  var BENCH_FROM = 168;
  var BENCH_FRAMES = 408;
  var benchSim = bench ? new Float64Array(BENCH_FRAMES - BENCH_FROM) : null;
  var benchFrame = bench ? new Float64Array(BENCH_FRAMES - BENCH_FROM) : null;
  var benchInterval = bench ? new Float64Array(BENCH_FRAMES - BENCH_FROM) : null;
  var printStats = query.has("stats");

  // Called by the program after every frame (app/web_page.cpp); it keeps to numbers so that a
  // frame leaves no garbage for the collector, the tier's name excepted when it changes.
  Module["curveshotFrame"] = function (frame, simMs, frameMs, ptr, length) {
    last.frame = frame;
    last.simMs = simMs;
    last.frameMs = frameMs;
    var now = performance.now();
    last.intervalMs = lastAt === null ? 0 : now - lastAt;
    if (lastAt !== null) recentInterval[intervals++ % RECENT] = last.intervalMs;
    lastAt = now;
    recentSim[reported % RECENT] = simMs;
    recentFrame[reported % RECENT] = frameMs;
    reported += 1;
    if (ptr !== tierPtr || length !== tierLength) {
      tierPtr = ptr;
      tierLength = length;
      tier = length > 0 ? UTF8ToString(ptr, length) : null;
      console.log("curveshot: quality tier " + tier);
    }
    if (printStats) {
      console.log(JSON.stringify({ frame: frame, frame_ms: round3(frameMs), sim_ms: round3(simMs),
                                   interval_ms: round3(last.intervalMs), quality: tier }));
    }
    if (bench && frame >= BENCH_FROM && frame < BENCH_FRAMES) {
      benchSim[frame - BENCH_FROM] = simMs;
      benchFrame[frame - BENCH_FROM] = frameMs;
      benchInterval[frame - BENCH_FROM] = last.intervalMs;
      if (frame === BENCH_FRAMES - 1) {
        var n = BENCH_FRAMES - BENCH_FROM;
        page.bench = { frames: n, medianSimMs: round3(median(benchSim, n)),
                       medianFrameMs: round3(median(benchFrame, n)),
                       medianIntervalMs: round3(median(benchInterval, n)), tier: tier };
        console.log("bench: busy stage, median simulation " + page.bench.medianSimMs.toFixed(3) +
                    " ms, median frame " + page.bench.medianFrameMs.toFixed(3) +
                    " ms (animation frames " + page.bench.medianIntervalMs.toFixed(1) +
                    " ms apart) over " + n +
                    " frames (" + canvas().width + "x" + canvas().height + ", tier " + tier + ")");
      }
    }
  };
  function canvas() { return Module["canvas"]; }

  if (!bench) return;
  // The busy stage instead of the campaign, its touches from the packed script, and a data
  // directory in memory: a benchmark neither reads nor overwrites the player's progress.
  var args = Module["arguments"].slice();
  var dataDir = args.indexOf("--data-dir");
  if (dataDir >= 0) args[dataDir + 1] = "/tmp/bench-data";
  var input = args.indexOf("--input");
  if (input >= 0) args.splice(input, 2);
  ["--level", "--frames", "--quality"].forEach(function (name) {
    var at = args.indexOf(name);
    if (at >= 0) args.splice(at, 2);
  });
  args.push("--levels", "levels_test/busy_stage.json", "--level", "0",
            "--input", "/bench/busy_stage.txt", "--frames", String(BENCH_FRAMES),
            "--quality", "auto");
  Module["arguments"] = args;
  Module["preRun"] = [].concat(Module["preRun"] || []);
  Module["preRun"].push(function () { FS.mkdirTree("/tmp/bench-data"); });
})();
