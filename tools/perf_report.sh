#!/usr/bin/env bash
# Every performance figure the README's "Performance" table shows, from one run, as a Markdown
# table on stdout: figure | baseline | measured | ratio | goal. Each figure is read against a
# baseline measured in the same run (the machine is shared and busy: the ratios travel, the
# times do not). Progress goes to stderr.
#
#   busy stage        game_bench BusyStage, 5 repetitions: the engine's frame over the same work
#                     done on Bullet, Detour and GLM alone
#   enemy scaling     enemy_scaling_bench: marginal cost per enemy at 10/50/100/200 over at 10
#   transform share   callgrind over the busy stage's 800 measured frames: instructions in the
#                     transform and physics-sync functions over the frames' total (slow: skip
#                     with --no-callgrind)
#   allocations       the program over tools/perf/session.txt (every screen), headless and
#                     rendered: the most allocations of a steady frame of each screen
#   start-up          tools/startup.sh BUILD 11: process start to the first presented frame (the
#                     monotonic time the program writes after its first present, less the time
#                     it was started; its exit is not counted) over a bare SDL window's, timed
#                     the same way
#   resident size     level 8 over level 1 after a warm-up, headless and rendered offscreen
#                     (rendered, most of the difference is the software GL driver's memory for
#                     the triangles of a frame: level 8 draws about five times level 1's)
#
#   tools/perf_report.sh [--no-callgrind] [BUILD_DIR]      (default build/release)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
callgrind=1
build=""
for arg in "$@"; do
  case "$arg" in
    --no-callgrind) callgrind=0 ;;
    -h | --help) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
    -*) echo "perf_report.sh: unknown option $arg" >&2; exit 2 ;;
    *) build="$arg" ;;
  esac
done
build="$(cd "${build:-$root/build/release}" && pwd)"
for exe in bench/game_bench bench/enemy_scaling_bench app/curveshot tools/bare_window; do
  [[ -x "$build/$exe" ]] || {
    echo "perf_report.sh: $build/$exe not built (cmake --build --preset release)" >&2
    exit 2
  }
done
if ((callgrind)) && ! command -v valgrind >/dev/null; then
  echo "perf_report.sh: valgrind not installed (scripts/install-deps.sh, or --no-callgrind)" >&2
  exit 2
fi

export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export CURVESHOT_LOG_QUIET=1
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

exec python3 - "$root" "$build" "$scratch" "$callgrind" <<'PY'
import json, os, re, statistics, subprocess, sys, time

root, build, scratch, use_callgrind = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == "1"
game = os.path.join(build, "app", "curveshot")
rows = []      # (figure, baseline, measured, ratio, goal)
failed = []

def log(msg):
    print(f"perf_report.sh: {msg}", file=sys.stderr, flush=True)

def run(args):
    """stdout of a command that must succeed (ANSI colours stripped)."""
    r = subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError(f"{' '.join(args)} exited {r.returncode}: {r.stderr.strip()[-400:]}")
    return re.sub(r"\x1b\[[0-9;]*m", "", r.stdout)

def step(name, fn):
    log(name + " ...")
    start = time.monotonic()
    try:
        fn()
    except Exception as e:  # one failed figure must not cost the others
        failed.append(name)
        rows.append((name, "—", f"failed: {e}".replace("|", "/")[:300], "—", "—"))
    log(f"{name}: {time.monotonic() - start:.0f} s")

def scratch_dir(name):
    d = os.path.join(scratch, name)
    os.makedirs(d, exist_ok=True)
    return d

# ---- Busy stage, engine over reference ---------------------------------------------------------
def busy_stage():
    out = run([os.path.join(build, "bench", "game_bench"), "--benchmark_filter=BusyStage",
               "--benchmark_repetitions=5"])
    m = re.search(r"busy stage frame, engine/reference: ([\d.]+) \(([\d.]+) us / ([\d.]+) us\)",
                  out)
    if not m:
        raise RuntimeError("game_bench printed no engine/reference line")
    engine, ref = float(m.group(2)), float(m.group(3))
    a = re.search(r"BM_FrameBusyStage\S*_median\s+\S+ \S+\s+\S+ \S+\s+\d+\s+(\S+)", out)
    allocs = f", {a.group(1)} allocations a frame" if a else ""
    rows.append(("busy stage frame, engine ÷ the same work on Bullet, Detour and GLM (median of 5)",
                 f"{ref:.1f} µs", f"{engine:.1f} µs{allocs}", f"{engine / ref:.2f}", "≤ 1.3"))

# ---- Enemy scaling -----------------------------------------------------------------------------
def enemy_scaling():
    out = run([os.path.join(build, "bench", "enemy_scaling_bench")])
    m = re.search(r"frame\(0\) = ([\d.]+) us", out)
    per = {int(n): float(us) for n, us in re.findall(r"^\s+(\d+) enemies: ([\d.]+) us", out, re.M)}
    if not m or 10 not in per:
        raise RuntimeError("enemy_scaling_bench printed no marginal costs")
    rows.append(("cost per enemy at 10 (marginal: (frame(N) − frame(0)) ÷ N; median of 5)",
                 f"frame(0) {float(m.group(1)):.1f} µs", f"{per[10]:.2f} µs an enemy", "—",
                 "—"))
    for n in sorted(k for k in per if k != 10):
        rows.append((f"cost per enemy at {n} ÷ at 10", f"{per[10]:.2f} µs", f"{per[n]:.2f} µs",
                     f"{per[n] / per[10]:.2f}", "≤ 1.25" if n == 200 else "—"))

# ---- Transform and physics-sync share of the busy stage ----------------------------------------
# Out-of-line functions only: what the compiler inlined (the cached getters) is counted in its
# caller. Each function's cost is inclusive; calls among them are counted once, at the outermost.
SYNC = re.compile(r"^(cs::Transform::|cs::physics::(PlacementOf|PoseOf)\(|"
                  r"cs::PhysicsWorld::Impl::(SyncFromTransforms|SyncBody|PlaceMovers|"
                  r"KeepInMovingTree|MoveObject|SettleMovers|WriteBack|ObjectPoseOf)\()")

def parse_callgrind(path):
    names, self_cost, edges = {}, {}, {}
    fn = cfn = None
    pending_call = False
    summary = None
    # callgrind compresses names: "(id) name" the first time, "(id)" after.
    def name_of(ref):
        m = re.match(r"\((\d+)\)(?: (.*))?", ref)
        if not m:
            return ref
        if m.group(2) is not None:
            names[m.group(1)] = m.group(2)
        return names[m.group(1)]
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("fn="):
                fn = name_of(line[3:])
            elif line.startswith("cfn="):
                cfn = name_of(line[4:])
            elif line.startswith("calls="):
                pending_call = True
            elif line.startswith("summary:"):
                summary = int(line.split()[1])
            elif line and (line[0].isdigit() or line[0] in "+-*"):
                cost = int(line.split()[1]) if len(line.split()) > 1 else 0
                if pending_call:
                    edges[(fn, cfn)] = edges.get((fn, cfn), 0) + cost
                    pending_call = False
                else:
                    self_cost[fn] = self_cost.get(fn, 0) + cost
    return summary, self_cost, edges

def transform_share():
    d = scratch_dir("callgrind")
    run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + os.path.join(d, "cg.out"),
         # only the frames themselves, only the measured loop's
         "--toggle-collect=cs::app::GameSession::Frame()",
         "--zero-before=benchmark::State::StartKeepRunning()",
         "--dump-before=benchmark::State::FinishKeepRunning()",
         os.path.join(build, "bench", "game_bench"), "--benchmark_filter=^BM_FrameBusyStage/",
         "--benchmark_min_time=0.01"])
    total, self_cost, edges = parse_callgrind(os.path.join(d, "cg.out.1"))
    if not total:
        raise RuntimeError("callgrind recorded nothing in the measured frames")
    outer = {}
    for (caller, callee), cost in edges.items():
        if SYNC.match(callee) and not SYNC.match(caller or ""):
            outer[callee] = outer.get(callee, 0) + cost
    sync = sum(outer.values())
    # The physics side includes the transforms it reads and Bullet's broadphase updates for the
    # bodies it moves; the transform side is what everything else spends on transforms.
    physics = sum(v for k, v in outer.items() if k.startswith("cs::PhysicsWorld::"))
    frames = 800  # BM_FrameBusyStage's fixed iteration count
    def short(name):  # "cs::PhysicsWorld::Impl::SyncBody(int)" -> "SyncBody"
        return re.sub(r"\(.*", "", name).split("::")[-1]
    top = sorted(outer.items(), key=lambda kv: -kv[1])[:4]
    detail = ", ".join(f"{short(k)} {100 * v / total:.1f} %" for k, v in top)
    per_frame = f"{total / frames / 1000:.0f} k Ir a frame"
    rows.append(("transform and physics-sync share of the busy stage's instructions (callgrind "
                 f"over the 800 measured frames; largest: {detail})", per_frame,
                 f"{sync / frames / 1000:.0f} k Ir", f"{100 * sync / total:.1f} %", "< 5 %"))
    rows.append(("  of which the physics sync (SyncFromTransforms, PlaceMovers, WriteBack, ...; "
                 "with the transforms they read and Bullet's AABB updates)", per_frame,
                 f"{physics / frames / 1000:.0f} k Ir", f"{100 * physics / total:.1f} %", "—"))
    rows.append(("  of which transforms outside the sync (cs::Transform::*, PlacementOf, PoseOf)",
                 per_frame, f"{(sync - physics) / frames / 1000:.0f} k Ir",
                 f"{100 * (sync - physics) / total:.1f} %", "—"))

# ---- Allocations per screen --------------------------------------------------------------------
# The same classification as tests/app/frame_stats_test.cpp: a frame is steady once 90 frames have
# passed since the last event (a state change in the trace, a scripted touch, the 45 frames before
# the lose screen shows); a stage transition runs from the kill that empties a stage to the HUD's
# change on landing.
SESSION_FRAMES, SETTLE, FAIL_LEAD = 1700, 90, 45
SCREENS = ["menu", "play", "transition", "win", "lose"]

def classify(trace, script_frames, frames):
    states = [l for l in trace if l.get("ev") == "state"]
    events = list(script_frames)
    transitions, last_kill = [], 0
    for i, s in enumerate(states):
        events.append(s["frame"])
        if i == 0:
            continue
        p = states[i - 1]
        if s["loseShown"] and not p["loseShown"]:
            events += range(s["frame"] - FAIL_LEAD, s["frame"])
        if s["countEnemyDie"] != p["countEnemyDie"]:
            last_kill = s["frame"]
        if s["levelIndex"] == p["levelIndex"] and s["currentBlock"] > p["currentBlock"]:
            end = next((k["frame"] for k in states[i + 1:]
                        if k["hud"] != s["hud"] or k["winShown"]), frames)
            transitions.append((last_kill, end))
    events.sort()
    info, state, ev, last_event = [], 0, 0, 0
    for f in range(frames):
        while state + 1 < len(states) and states[state + 1]["frame"] <= f:
            state += 1
        while ev < len(events) and events[ev] <= f:
            last_event = events[ev]
            ev += 1
        s = states[state]
        screen = ("lose" if s["loseShown"] else "win" if s["winShown"] else
                  "menu" if s["hud"] == "MAIN_MENU" else "play")
        if any(a <= f < b for a, b in transitions):
            screen = "transition"
        info.append((screen, f - last_event))
    return info

def read_lines(path):
    with open(path) as f:
        return [json.loads(l) for l in f if l.strip()]

def allocations():
    session = os.path.join(root, "tools", "perf", "session.txt")
    with open(session) as f:
        script_frames = sorted({int(l.split()[0]) for l in f
                                if l.split() and not l.lstrip().startswith("#")})
    results = {}
    for mode, extra in (("headless", ["--headless"]), ("rendered", ["--width", "270",
                                                                   "--height", "480"])):
        d = scratch_dir("alloc-" + mode)
        common = ["--input", session, "--frames", str(SESSION_FRAMES)] + extra
        # The screens come from a traced run; the counted run writes nothing else, so that only
        # the game's own allocations are counted. Both replay the same frames (fixed clock).
        trace_args = common + ([] if "--headless" in extra else ["--headless"])
        run([game, "--data-dir", os.path.join(d, "data1"), "--trace",
             os.path.join(d, "trace.jsonl")] + trace_args)
        run([game, "--data-dir", os.path.join(d, "data2"), "--stats",
             os.path.join(d, "stats.jsonl")] + common)
        info = classify(read_lines(os.path.join(d, "trace.jsonl")), script_frames,
                        SESSION_FRAMES)
        stats = read_lines(os.path.join(d, "stats.jsonl"))
        if len(stats) != SESSION_FRAMES:
            raise RuntimeError(f"{mode}: {len(stats)} stats lines for {SESSION_FRAMES} frames")
        per = {s: [] for s in SCREENS}
        for (screen, since), line in zip(info, stats):
            if since >= SETTLE:
                per[screen].append(line["allocations"])
        results[mode] = per
    for s in SCREENS:
        cells = []
        for mode in ("headless", "rendered"):
            a = results[mode][s]
            cells.append(f"{mode} {max(a) if a else 'n/a'} ({len(a)} steady frames)")
        rows.append((f"allocations per frame, most in a steady frame of the {s} screen",
                     "—", "; ".join(cells), "—", "0"))

# ---- Start-up ----------------------------------------------------------------------------------
def startup():
    out = run([os.path.join(root, "tools", "startup.sh"), build, "11"])
    got = {n: (float(ms), float(x)) for n, ms, x in
           re.findall(r"^\s+(\w+)\s+([\d.]+) ms\s+([\d.]+)x", out, re.M)}
    if "bare" not in got:
        raise RuntimeError("startup.sh printed no bare window figure")
    bare = f"{got['bare'][0]:.0f} ms (bare SDL window + GL context, to its first present)"
    for name, what, goal in (
            ("rendered", "first rendered frame (Mesa software GL, warm caches)", "≤ 200 ms"),
            ("cold", "first rendered frame, empty data directory (shaders from source)", "—"),
            ("headless", "first headless frame, process start to the end of that frame", "—")):
        if name in got:
            if name != "headless":
                what += ", process start to its first present"
            rows.append((f"{what} (median of 11)", bare,
                         f"{got[name][0]:.0f} ms", f"{got[name][1]:.2f}×", goal))

# ---- Resident size, level 8 over level 1 -------------------------------------------------------
# Frames of each run: the level is started from the menu and left alone (its enemies reach the
# player, the lose screen shows). Headless frames cost little, so more of them make a second half
# long enough to sample.
MEMORY_FRAMES = {"headless": 3000, "rendered": 300}

def resident(level, mode, extra, d):
    """(VmRSS after the warm-up, peak resident size) in MB of a run started at `level`: the most
    VmRSS sampled in the second half of the run, short of its last 5 % (the shutdown)."""
    script = os.path.join(d, "start.txt")
    with open(script, "w") as f:
        f.write("5 down 0.5 0.45\n7 up\n")  # start the level from the menu
    err = os.path.join(d, f"stderr{level}.txt")
    start = time.monotonic()
    with open(err, "w") as e:
        p = subprocess.Popen([game, "--level", str(level), "--frames", str(MEMORY_FRAMES[mode]),
                              "--data-dir", os.path.join(d, f"data{level}"), "--input", script] +
                             extra, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=e)
    samples = []
    while True:
        try:
            with open(f"/proc/{p.pid}/status") as f:
                m = re.search(r"^VmRSS:\s+(\d+) kB", f.read(), re.M)
                if m and int(m.group(1)) > 0:  # 0 once it is a zombie
                    samples.append((time.monotonic() - start, int(m.group(1))))
        except OSError:
            pass
        pid, status, usage = os.wait4(p.pid, os.WNOHANG)
        if pid:
            break
        time.sleep(0.005)
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        with open(err) as f:
            raise RuntimeError(f"--level {level} exited {p.returncode}: {f.read()[-300:]}")
    wall = time.monotonic() - start
    late = [kb for t, kb in samples if 0.5 * wall <= t <= 0.95 * wall]
    if not late:
        raise RuntimeError(f"--level {level}: no VmRSS sample in the run's second half")
    return max(late) / 1024.0, usage.ru_maxrss / 1024.0

def memory():
    for mode, extra in (("headless", ["--headless"]), ("rendered", [])):
        d = scratch_dir("memory-" + mode)
        got = {lv: resident(lv, mode, extra, d) for lv in (0, 7)}
        for i, what in ((0, "after a warm-up (VmRSS, second half of the run)"),
                        (1, "peak (max RSS)")):
            one, eight = got[0][i], got[7][i]
            rows.append((f"resident size at level 8 ÷ level 1, {mode}"
                         f"{' offscreen' if mode == 'rendered' else ''}, "
                         f"{MEMORY_FRAMES[mode]} frames, {what}",
                         f"{one:.1f} MB", f"{eight:.1f} MB", f"{eight / one:.2f}", "≤ 1.10"))

step("busy stage", busy_stage)
step("enemy scaling", enemy_scaling)
if use_callgrind:
    step("transform share (callgrind)", transform_share)
step("allocations per screen", allocations)
step("start-up", startup)
step("resident size", memory)

print(f"Performance figures, {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}, "
      f"{os.path.relpath(build, root)}, {os.cpu_count()} cores; ratios are to the baseline "
      "measured in the same run.\n")
print("| figure | baseline | measured | ratio | goal |")
print("|---|---|---|---|---|")
for r in rows:
    print("| " + " | ".join(r) + " |")
if not use_callgrind:
    print("\n(transform share skipped: --no-callgrind)")
if failed:
    log("failed: " + ", ".join(failed))
    sys.exit(1)
PY
