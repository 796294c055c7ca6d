#!/usr/bin/env bash
# Every performance figure the README's "Performance" table shows, from one run, as a Markdown
# table on stdout: figure | baseline | measured | ratio | goal. Each figure is read against a
# baseline measured in the same run (the machine is shared and busy: the ratios travel, the
# times do not). Progress goes to stderr.
#
#   busy stage        game_bench BusyStage, 5 repetitions: the engine's frame over the same work
#                     done on Bullet, Detour and GLM alone
#   busy stage Ir     the same two benchmarks under callgrind: instructions a frame of each's
#                     measured loop (the span the time row measures), engine over reference (slow:
#                     skip with --no-callgrind)
#   enemy scaling     enemy_scaling_bench: marginal cost per enemy at 10/50/100/200 over at 10
#   transform share   callgrind over the busy stage's 800 measured frames: instructions in the
#                     transform and physics-sync functions over the frames' total (slow: skip
#                     with --no-callgrind)
#   render prep       frame_bench: the busy stage drawn at 540×960 offscreen, under callgrind
#                     (Mesa with LP_NUM_THREADS=0, 60 measured frames): the renderer's own
#                     instructions a frame (Render, less its calls into the GL libraries) over
#                     the simulation's (GameSession::Frame), with the CPU times of a native run
#                     beside, and apart the part of it that works out world matrices the frame's
#                     updates left stale; and the ImGui instructions of those frames with the
#                     overlay closed (skipped with --no-callgrind)
#   allocations       the program over tools/perf/session.txt (every screen), headless and
#                     rendered: the most allocations of a steady frame of each screen
#   enemies closing   level 3 started from the menu and left alone, headless: the most
#                     allocations of a frame from 90 frames after the start to the lose screen
#                     (the enemies' approach and attack, which the screens' figure leaves out)
#   start-up          tools/startup.sh BUILD 11: process start to the first presented frame (the
#                     monotonic time the program writes after its first present, less the time
#                     it was started; its exit is not counted) over a bare SDL window's, timed
#                     the same way
#   resident size     level 8 over level 1 after a warm-up, headless and rendered offscreen
#                     (rendered, most of the difference is the software GL driver's memory for
#                     the triangles of a frame: level 8 draws about five times level 1's)
#   software frame    level 1 after the start touch at 360 x 640 on Mesa llvmpipe with one
#                     thread: the median frame (frames 150-300, two runs each, interleaved) at
#                     --quality auto (the tier it settles at is named) over --quality Fixed2048,
#                     the fixed 2048 shadow map of before; with callgrind also the instructions
#                     of a frame at that tier over Fixed2048's (a 50-frame run less a 20-frame
#                     one, over the 30 frames between)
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
for exe in bench/game_bench bench/enemy_scaling_bench bench/frame_bench app/curveshot tools/bare_window; do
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
                 f"{ref:.1f} µs", f"{engine:.1f} µs{allocs}", f"{engine / ref:.2f}", "≤ 1.2"))

# ---- Busy stage in instructions, engine over reference ----------------------------------------
# Each benchmark alone under callgrind, counted from where its measured loop starts to where it
# ends (zeroed and dumped there): the span the time row times, in instructions, which the
# machine's load does not move. Both run at once; neither shares a process with the other.
def busy_stage_instructions():
    import concurrent.futures
    d = scratch_dir("callgrind-busy")
    def per_frame(bench):
        out = os.path.join(d, bench + ".out")
        # The measured loop runs on the main thread; the content loader's threads, done before
        # it starts, would otherwise be added in whole (zeroing clears only the zeroing thread).
        text = run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                    "--separate-threads=yes",
                    "--zero-before=benchmark::State::StartKeepRunning()",
                    "--dump-before=benchmark::State::FinishKeepRunning()",
                    os.path.join(build, "bench", "game_bench"), f"--benchmark_filter=^{bench}/"])
        m = re.search(rf"^{bench}\S*\s+[\d.]+ \w+\s+[\d.]+ \w+\s+(\d+)", text, re.M)
        part = out + ".1-01"  # the first dump, of the main thread
        total = parse_callgrind(part)[0] if os.path.exists(part) else None
        if not m or not total:
            raise RuntimeError(f"callgrind recorded no measured loop of {bench}")
        return total / int(m.group(1))
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        engine, ref = pool.map(per_frame, ["BM_FrameBusyStage", "BM_ReferenceBusyStage"])
    rows.append(("busy stage frame in instructions, engine ÷ the same work on Bullet, Detour and "
                 "GLM (callgrind over each one's 800 measured frames)", f"{ref / 1000:.0f} k Ir",
                 f"{engine / 1000:.0f} k Ir", f"{engine / ref:.2f}", "≤ 1.2"))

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

# ---- Render preparation over the simulation ----------------------------------------------------
# One callgrind run collects three calls per frame apart (the toggles): the simulation's frame,
# the renderer's Render and the overlay's render phase. Costs are inclusive; the GL driver's part
# of Render is every call from outside the GL libraries into them (inclusive, so what Mesa does
# in libc or LLVM counts as the driver's too).
RENDER_FRAMES = 60
GL_LIBRARY = re.compile(r"(libGL|libEGL|libgallium|mesa|_dri\.so|libglapi|libLLVM)")
IMGUI = re.compile(r"^(ImGui::|ImGui_Impl)")
RENDER_CODE = re.compile(r"^cs::(Renderer3D|RenderQueue|RenderRegistry|Renderer|MeshRenderer|"
                         r"TrailRenderer|ParticleSystem|StaticBatch)\b")
TRANSFORM = re.compile(r"^cs::Transform::")

def parse_callgrind_objects(path):
    """{fn: self}, {(fn, cfn): inclusive}, {fn: object} of a callgrind file."""
    names = {"ob": {}, "fn": {}}
    def name_of(kind, ref):
        m = re.match(r"\((\d+)\)(?: (.*))?", ref)
        if not m:
            return ref
        if m.group(2) is not None:
            names[kind][m.group(1)] = m.group(2)
        return names[kind][m.group(1)]
    self_cost, edges, obj = {}, {}, {}
    ob = fn = cob = cfn = None
    pending_call = False
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("ob="):
                ob = name_of("ob", line[3:])
            elif line.startswith("fn="):
                fn = name_of("fn", line[3:])
                obj[fn] = ob
                cob = None
            elif line.startswith("cob="):
                cob = name_of("ob", line[4:])
            elif line.startswith("cfn="):
                cfn = name_of("fn", line[4:])
                obj.setdefault(cfn, cob or ob)
            elif line.startswith("calls="):
                pending_call = True
            elif line and (line[0].isdigit() or line[0] in "+-*"):
                parts = line.split()
                cost = int(parts[1]) if len(parts) > 1 else 0
                if pending_call:
                    edges[(fn, cfn)] = edges.get((fn, cfn), 0) + cost
                    pending_call = False
                    cob = None
                else:
                    self_cost[fn] = self_cost.get(fn, 0) + cost
    return self_cost, edges, obj

def render_prep():
    bench = os.path.join(build, "bench", "frame_bench")
    out = run([bench, "--benchmark_filter=BM_RenderedBusyStage", "--benchmark_format=json"])
    native = next((b for b in json.loads(out)["benchmarks"]
                   if b["name"].startswith("BM_RenderedBusyStage")), None)
    if not native or "sim_us" not in native:
        raise RuntimeError("frame_bench measured no rendered busy stage: "
                           f"{(native or {}).get('error_message', 'no result')}")
    allocs = f"{native['allocs/frame']:g}"
    plan_us, render_us, sim_us = native["plan_us"], native["render_us"], native["sim_us"]
    d = scratch_dir("callgrind-render")
    env = dict(os.environ, LP_NUM_THREADS="0", CURVESHOT_FRAME_BENCH_FRAMES=str(RENDER_FRAMES))
    r = subprocess.run(
        ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + os.path.join(d, "cg.out"),
         "--toggle-collect=cs::app::GameSession::Frame()", "--toggle-collect=*DrawFrame(*",
         "--toggle-collect=*DrawOverlay(*",
         "--zero-before=benchmark::State::StartKeepRunning()",
         "--dump-before=benchmark::State::FinishKeepRunning()", bench,
         "--benchmark_filter=BM_RenderedBusyStage"],
        stdin=subprocess.DEVNULL, capture_output=True, text=True, env=env)
    if r.returncode != 0:
        raise RuntimeError(f"frame_bench under callgrind exited {r.returncode}: "
                           f"{r.stderr.strip()[-300:]}")
    self_cost, edges, obj = parse_callgrind_objects(os.path.join(d, "cg.out.1"))
    def inclusive(pattern):
        names = [f for f in self_cost.keys() | {c for _, c in edges} if re.search(pattern, f)]
        return sum(self_cost.get(f, 0) + sum(v for (a, _), v in edges.items() if a == f)
                   for f in names)
    sim = inclusive(r"^cs::app::GameSession::Frame\(\)$")
    render = inclusive(r"DrawFrame\(")
    driver = sum(v for (a, c), v in edges.items()
                 if GL_LIBRARY.search(obj.get(c) or "") and not GL_LIBRARY.search(obj.get(a) or ""))
    imgui = sum(v for (a, c), v in edges.items() if IMGUI.match(c or "") and not IMGUI.match(a or ""))
    # World matrices the frame's updates left stale are worked out when the renderer first asks
    # for them (a headless frame never does): part of the preparation, shown apart.
    matrices = sum(v for (a, c), v in edges.items()
                   if RENDER_CODE.match(a or "") and TRANSFORM.match(c or ""))
    if not sim or not render:
        raise RuntimeError("callgrind recorded no simulation or no drawing in the measured frames")
    prep = render - driver
    n = RENDER_FRAMES
    rows.append(("render preparation ÷ simulation, instructions a frame (busy stage, 540×960 "
                 f"offscreen; callgrind over {n} frames, the GL driver's "
                 f"{driver / n / 1000:.0f} k left out; times from a native run)",
                 f"{sim / n / 1000:.0f} k Ir ({float(sim_us):.0f} µs)",
                 f"{prep / n / 1000:.0f} k Ir (planning {float(plan_us):.0f} µs, all of Render "
                 f"{float(render_us):.0f} µs; {allocs} allocations a frame)",
                 f"{prep / sim:.2f}", "≤ 0.5"))
    rows.append(("  of which world matrices left stale by the frame's updates, worked out when drawn "
                 "(cs::Transform::* called by the renderer)", f"{sim / n / 1000:.0f} k Ir",
                 f"{matrices / n / 1000:.0f} k Ir; the rest {(prep - matrices) / n / 1000:.0f} k Ir",
                 f"{matrices / sim:.2f}; the rest {(prep - matrices) / sim:.2f}", "—"))
    rows.append((f"ImGui instructions on a closed-overlay frame (callgrind, {n} frames)", "—",
                 f"{imgui / n:.0f} Ir", "—", "0"))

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

# ---- Allocations while enemies close in on an idle player ---------------------------------------
# Every frame counts from SETTLE after the start touch (or the last state change before the loss)
# to the frame the lose screen shows: new contacts with the player, enemies stopping and moving on.
IDLE_FRAMES = 520

def enemies_closing_in():
    d = scratch_dir("idle-loss")
    script = os.path.join(d, "start.txt")
    with open(script, "w") as f:
        f.write("5 down 0.5 0.45\n7 up\n")  # start the level from the menu, then nothing
    common = ["--headless", "--level", "2", "--input", script, "--frames", str(IDLE_FRAMES)]
    run([game, "--data-dir", os.path.join(d, "data1"), "--trace",
         os.path.join(d, "trace.jsonl")] + common)
    run([game, "--data-dir", os.path.join(d, "data2"), "--stats",
         os.path.join(d, "stats.jsonl")] + common)
    states = [l for l in read_lines(os.path.join(d, "trace.jsonl")) if l.get("ev") == "state"]
    lose = next((s["frame"] for s in states if s["loseShown"]), None)
    if lose is None:
        raise RuntimeError(f"level 3 left alone was not lost in {IDLE_FRAMES} frames")
    start = max([7] + [s["frame"] for s in states if s["frame"] < lose]) + SETTLE
    counts = [l["allocations"] for l in read_lines(os.path.join(d, "stats.jsonl"))[start:lose]]
    if not counts:
        raise RuntimeError(f"level 3 was lost at frame {lose}, before its start settled")
    rows.append(("allocations per frame while level 3's enemies close in on an idle player, "
                 f"headless (frames {start}–{lose - 1}, up to the lose screen)", "—",
                 f"most {max(counts)}; {sum(1 for c in counts if c)} of {len(counts)} frames "
                 "allocate", "—", "0"))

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

# ---- Software-rendered frame, automatic quality over the fixed 2048 shadow map ------------------
SOFT_FRAMES, SOFT_FROM = 300, 150

def software_run(d, name, quality, frames, valgrind=None):
    script = os.path.join(d, "start.txt")
    with open(script, "w") as f:
        f.write("5 down 0.5 0.45\n7 up\n")  # start the level from the menu
    data = os.path.join(d, "data-" + name)
    subprocess.run(["rm", "-rf", data], check=True)
    stats = os.path.join(d, name + ".jsonl")
    args = [game, "--level", "0", "--width", "360", "--height", "640", "--input", script,
            "--frames", str(frames), "--data-dir", data, "--quality", quality, "--stats", stats]
    env = dict(os.environ, LP_NUM_THREADS="0")
    cmd = (valgrind or []) + args
    r = subprocess.run(cmd, stdin=subprocess.DEVNULL, capture_output=True, text=True, env=env)
    if r.returncode != 0:
        raise RuntimeError(f"--quality {quality} exited {r.returncode}: {r.stderr.strip()[-300:]}")
    return read_lines(stats)

def callgrind_frames(d, name, quality, frames):
    out = os.path.join(d, f"cg-{name}.out")
    software_run(d, name, quality, frames,
                 ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                  "--toggle-collect=cs::app::FrameLoop::Step()"])
    with open(out) as f:
        m = re.search(r"^summary: (\d+)", f.read(), re.M)
    if not m:
        raise RuntimeError(f"callgrind wrote no summary for {name}")
    return int(m.group(1))

def software_frame():
    d = scratch_dir("software-frame")
    times = {"Fixed2048": [], "auto": []}
    tiers = set()
    for i in range(2):
        for quality in ("Fixed2048", "auto"):
            lines = software_run(d, f"{quality}-{i}", quality, SOFT_FRAMES)
            times[quality] += [l["frame_ms"] for l in lines[SOFT_FROM:]]
            if quality == "auto":
                tiers |= {l["quality"] for l in lines[SOFT_FROM:]}
    if len(tiers) != 1:
        raise RuntimeError(f"--quality auto had not settled by frame {SOFT_FROM}: {sorted(tiers)}")
    tier = tiers.pop()
    base, got = statistics.median(times["Fixed2048"]), statistics.median(times["auto"])
    rows.append(("whole frame at 360×640, software GL (llvmpipe, one thread), automatic tier ÷ the "
                 "fixed 2048² map of before (level 1 after the start touch, median of frames "
                 f"{SOFT_FROM}–{SOFT_FRAMES}, two runs each)", f"{base:.1f} ms",
                 f"{got:.1f} ms (settled at {tier})", f"{got / base:.2f}", "≤ 0.5"))
    if not use_callgrind:
        return
    # The first frames build the driver's shaders: a longer run less a shorter one leaves frames
    # of play only. The four runs go side by side (instruction counts do not mind).
    from concurrent.futures import ThreadPoolExecutor
    jobs = [(q, n) for q in ("Fixed2048", tier) for n in (50, 20)]
    with ThreadPoolExecutor(len(jobs)) as pool:
        got = dict(zip(jobs, pool.map(lambda j: callgrind_frames(d, f"{j[0]}-{j[1]}", *j), jobs)))
    per = {q: (got[(q, 50)] - got[(q, 20)]) / 30 for q in ("Fixed2048", tier)}
    rows.append((f"  the same in instructions (callgrind, frames 20–50 at --quality {tier} ÷ "
                 "Fixed2048)", f"{per['Fixed2048'] / 1e6:.0f} M Ir a frame",
                 f"{per[tier] / 1e6:.0f} M Ir", f"{per[tier] / per['Fixed2048']:.2f}", "≤ 0.5"))

step("busy stage", busy_stage)
if use_callgrind:
    step("busy stage in instructions (callgrind)", busy_stage_instructions)
step("enemy scaling", enemy_scaling)
if use_callgrind:
    step("transform share (callgrind)", transform_share)
    step("render preparation (callgrind)", render_prep)
step("allocations per screen", allocations)
step("allocations while enemies close in", enemies_closing_in)
step("start-up", startup)
step("resident size", memory)
step("software frame", software_frame)

print(f"Performance figures, {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}, "
      f"{os.path.relpath(build, root)}, {os.cpu_count()} cores; ratios are to the baseline "
      "measured in the same run.\n")
print("| figure | baseline | measured | ratio | goal |")
print("|---|---|---|---|---|")
for r in rows:
    print("| " + " | ".join(r) + " |")
if not use_callgrind:
    print("\n(transform share and render preparation skipped: --no-callgrind)")
if failed:
    log("failed: " + ", ".join(failed))
    sys.exit(1)
PY
