#!/usr/bin/env bash
# Start-up time as a new user meets it: process start to the end of a run of one frame, for
#   bare      tools/bare_window: SDL window + GL context + one swap (the floor)
#   headless  curveshot --headless --frames 1
#   cold      curveshot --frames 1 with an empty data directory (shaders compiled from source)
#   rendered  curveshot --frames 1 with the data directory of an earlier run (warm caches)
# each run RUNS times in turns, reported as medians in ms and as ratios to the bare window's
# median of the same run. Rendered runs use SDL_VIDEODRIVER=offscreen (Mesa's software GL) unless
# the caller set a driver.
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

# Milliseconds of wall time of one run of "$@" (output discarded; a failed run stops the script).
time_ms() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || { echo "startup.sh: failed: $*" >&2; exit 1; }
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

declare -A samples
for ((i = 0; i < runs; ++i)); do
  samples[bare]+="$(time_ms "$bare") "
  samples[headless]+="$(time_ms "$game" --headless --frames 1 --data-dir "$scratch/warm") "
  rm -rf "$scratch/cold" && mkdir "$scratch/cold"
  samples[cold]+="$(time_ms "$game" --frames 1 --data-dir "$scratch/cold") "
  samples[rendered]+="$(time_ms "$game" --frames 1 --data-dir "$scratch/warm") "
done

python3 - "$runs" "${samples[bare]}" "${samples[headless]}" "${samples[cold]}" \
  "${samples[rendered]}" <<'PY'
import statistics, sys
runs = sys.argv[1]
names = ["bare", "headless", "cold", "rendered"]
medians = {n: statistics.median(int(v) for v in s.split()) / 1000.0
           for n, s in zip(names, sys.argv[2:])}
print(f"start-up, median of {runs} runs (ms; ratio to the bare SDL window of this run)")
for n in names:
    print(f"  {n:9s} {medians[n]:8.1f} ms  {medians[n] / medians['bare']:5.2f}x")
PY
