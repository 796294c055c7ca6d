#!/usr/bin/env bash
# Regenerates docs/screens/: offscreen screenshots (Mesa, no window) of the main menu, the aim
# held, a boss battle with the shot counter, the win screen, the lose screen, the settings panel
# and the overdraw view at 540x960 (the README's pictures), and the menu, aim, boss battle, win
# and lose at the other phone shapes the layout is checked at, each size in its own folder.
#
#   tools/screens.sh [OUT_DIR]        (default docs/screens)
#
# Each picture is one run of the real program on the shipped content with an input script from
# tools/screens/; the settings panel and the overdraw view play a copy of the content in which
# the panel starts shown or the camera's overdraw switch starts on, as the inspector (F1) would
# turn them on by hand. The win and the boss battle replay the winning touches that the campaign
# test's solver finds (CURVESHOT_WIN_SCRIPTS) for that level alone, played from that level of the
# shipped list (--level); the picture is taken a fixed time after the trace shows the moment.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "${root}"
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target curveshot app_tests

bin="build/release/app/curveshot"
out="${1:-docs/screens}"
sizes=(540x960 540x1200 720x960)
size=540x960
work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT
mkdir -p "${out}"

# shot NAME FRAME [curveshot options...]: at ${size}; the first size's pictures go in OUT_DIR,
# the others' in OUT_DIR/WxH/.
shot() {
  local name="$1" frame="$2" dir="${out}"
  shift 2
  [[ "${size}" == "${sizes[0]}" ]] || dir="${out}/${size}"
  mkdir -p "${dir}"
  rm -rf "${work}/data"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy CURVESHOT_LOG_QUIET=1 "${bin}" \
    --width "${size%x*}" --height "${size#*x}" --data-dir "${work}/data" \
    --frames $((frame + 1)) --screenshot "${dir}/${name}.png" --screenshot-frame "${frame}" "$@"
  echo "${dir}/${name}.png"
}

# A copy of the content with one text replaced in one file.
patched() {
  local dir="${work}/$1" file="$2" from="$3" to="$4"
  rm -rf "${dir}"
  cp -r content "${dir}"
  python3 - "${dir}/${file}" "${from}" "${to}" <<'PY'
import sys
path, old, new = sys.argv[1:]
text = open(path).read()
if old not in text:
    sys.exit(f"{path}: '{old}' not found")
open(path, "w").write(text.replace(old, new, 1))
PY
  echo "${dir}"
}

# The first frame whose trace state line matches the pattern.
first_frame() {
  grep -m1 -E "$2" "$1" | sed -E 's/^\{"frame":([0-9]+).*/\1/'
}

# The solver's winning touches at each size, in the background while the other pictures render.
for s in "${sizes[@]}"; do
  mkdir -p "${work}/wins/${s}"
  CURVESHOT_LOG_QUIET=1 CURVESHOT_WIN_SCRIPTS="${work}/wins/${s}" CURVESHOT_WIN_SCREEN="${s}" \
    build/release/tests/app_tests \
    --gtest_filter='CampaignTest.EveryShippedLevelCanBeWonByAimingWell' >/dev/null &
done
wait

# replay NAME LEVEL PATTERN FRAMES_AFTER: a picture FRAMES_AFTER frames after the pattern.
replay() {
  local name="$1" n="$2" pattern="$3" after="$4" frame
  rm -rf "${work}/trace-data"
  "${bin}" --headless --width "${size%x*}" --height "${size#*x}" --frames 4000 \
    --level $((10#${n} - 1)) --data-dir "${work}/trace-data" \
    --input "${work}/wins/${size}/level_${n}.txt" --trace "${work}/trace.jsonl" 2>/dev/null
  frame="$(first_frame "${work}/trace.jsonl" "${pattern}")"
  [[ -n "${frame}" ]] || { echo "${name} at ${size}: the replay never reached ${pattern}" >&2; exit 1; }
  shot "${name}" $((frame + after)) --level $((10#${n} - 1)) \
    --input "${work}/wins/${size}/level_${n}.txt"
}

for size in "${sizes[@]}"; do
  shot menu 60
  replay boss 05 '"limitShoot":[1-9][0-9]*,"hud":"BOSS_BATTLE"' 45
  replay win 01 '"winShown":true' 40
  shot aim 140 --input tools/screens/aim.txt
  shot lose 460 --input tools/screens/lose.txt
done
size="${sizes[0]}"
settings="$(patched settings templates/ui/settings_panel.json \
  $'"name": "Panel",\n        "active": false,' '"name": "Panel",')"
shot settings 80 --content "${settings}"
overdraw="$(patched overdraw scenes/game.json \
  $'"type": "ReplacementShaderEffect",\n          "enabled": false,' '"type": "ReplacementShaderEffect",')"
shot overdraw 60 --content "${overdraw}"
