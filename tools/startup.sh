#!/usr/bin/env bash
# Start-up time as a new user meets it: process start to the first frame PRESENTED, for
#   bare      tools/bare_window: SDL window + GL context + one swap (the floor)
#   headless  curveshot --headless --frames 1 (to the end of its first frame: nothing presents)
#   cold      curveshot --frames 1 with an empty data directory (shaders compiled from source)
#   rendered  curveshot --frames 1 with the data directory of an earlier run (warm caches)
# each run RUNS times in turns, reported as medians in ms and as ratios to the bare window's
# median of the same run. Rendered runs use SDL_VIDEODRIVER=offscreen (Mesa's software GL) unless
# the caller set a driver.
#
# How a run is timed: this script reads CLOCK_MONOTONIC just before it starts the program; the
# program writes CLOCK_MONOTONIC when its first present returned (the "end_ns" of the first line
# of --stats, which the bare window writes too). Both clocks are the same system clock, so the
# difference is start to first present, to the microsecond, and what a program does after that
# frame (closing the audio device, saving, freeing) is not counted: the player is already looking
# at the game. Starting the process (fork + exec) is counted, as for a launcher.
#
#   tools/startup.sh [BUILD_DIR] [RUNS]      (defaults: build/release, 15)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
runs="${2:-15}"
game="$build/app/curveshot"
bare="$build/tools/bare_window"
for exe in "$game" "$bare"; do
  [[ -x "$exe" ]] || { echo "startup.sh: $exe not built (cmake --build $build)" >&2; exit 2; }
done

export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export CURVESHOT_LOG_QUIET=1
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/warm"
"$game" --frames 1 --data-dir "$scratch/warm" >/dev/null  # fills the warm caches

exec python3 - "$runs" "$game" "$bare" "$scratch" <<'PY'
import json, os, shutil, statistics, subprocess, sys, time

runs, game, bare, scratch = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
stats = os.path.join(scratch, "stats.jsonl")

def first_present_ms(args):
    """Milliseconds from just before starting `args` + --stats to its first frame's end_ns."""
    if os.path.exists(stats):
        os.remove(stats)
    start = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
    r = subprocess.run(args + ["--stats", stats], stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        sys.exit(f"startup.sh: failed ({r.returncode}): {' '.join(args)}: {r.stderr[-300:]}")
    with open(stats) as f:
        line = f.readline()
    try:
        end = int(json.loads(line)["end_ns"])
    except (ValueError, KeyError, TypeError):
        sys.exit(f"startup.sh: {' '.join(args)} wrote no end_ns in its first stats line: {line!r}")
    return (end - start) / 1e6

warm, cold = os.path.join(scratch, "warm"), os.path.join(scratch, "cold")
names = ["bare", "headless", "cold", "rendered"]
samples = {n: [] for n in names}
for _ in range(runs):
    samples["bare"].append(first_present_ms([bare]))
    samples["headless"].append(first_present_ms([game, "--headless", "--frames", "1",
                                                 "--data-dir", warm]))
    shutil.rmtree(cold, ignore_errors=True)
    os.mkdir(cold)
    samples["cold"].append(first_present_ms([game, "--frames", "1", "--data-dir", cold]))
    samples["rendered"].append(first_present_ms([game, "--frames", "1", "--data-dir", warm]))

medians = {n: statistics.median(s) for n, s in samples.items()}
print(f"start-up to the first presented frame, median of {runs} runs "
      "(ms; ratio to the bare SDL window of this run)")
for n in names:
    print(f"  {n:9s} {medians[n]:8.1f} ms  {medians[n] / medians['bare']:5.2f}x")
PY
