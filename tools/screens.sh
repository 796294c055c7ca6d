#!/usr/bin/env bash
# Regenerates docs/screens/: offscreen screenshots (Mesa, no window) of the main menu, the aim
# held, a boss battle on a boss's stage with the shot counter, the win screen, the lose screen,
# the next level waiting for its start tap after NEXT, an enemy lying dead, the finale's emperor,
# the settings panel
# and the overdraw view at 540x960 (the README's pictures), and the menu, aim, boss battle, win,
# lose and waiting view at the other phone shapes the layout is checked at, each size in its own
# folder.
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

# replay NAME LEVEL PATTERN FRAMES_AFTER [SCRIPT]: a picture FRAMES_AFTER frames after the
# pattern, of the level's winning touches (or SCRIPT).
replay() {
  local name="$1" n="$2" pattern="$3" after="$4" frame
  local script="${5:-${work}/wins/${size}/level_${n}.txt}"
  rm -rf "${work}/trace-data"
  "${bin}" --headless --width "${size%x*}" --height "${size#*x}" --frames 4000 \
    --level $((10#${n} - 1)) --data-dir "${work}/trace-data" \
    --input "${script}" --trace "${work}/trace.jsonl" 2>/dev/null
  frame="$(first_frame "${work}/trace.jsonl" "${pattern}")"
  [[ -n "${frame}" ]] || { echo "${name} at ${size}: the replay never reached ${pattern}" >&2; exit 1; }
  shot "${name}" $((frame + after)) --level $((10#${n} - 1)) --input "${script}"
}

# The 0-based index of the last stage of level N that holds a boss (a boss template).
boss_stage() {
  python3 - "content/levels/level_$1.json" <<'PY'
import json, sys
stages = [c for c in json.load(open(sys.argv[1]))["root"]["children"] if c.get("name") == "Blocks"][0]["children"]
def has_boss(node):
    if "templates/opponents/boss" in node.get("template", ""):
        return True
    return any(has_boss(c) for c in node.get("children", []))
print(max(k for k, s in enumerate(stages) if has_boss(s)))
PY
}

# Level 1's winning touches, then a tap on NEXT once its card is up: the next level waits.
after_next() {
  local script="${work}/next-${size}.txt" frame
  rm -rf "${work}/trace-data"
  "${bin}" --headless --width "${size%x*}" --height "${size#*x}" --frames 4000 --level 0 \
    --data-dir "${work}/trace-data" --input "${work}/wins/${size}/level_01.txt" \
    --trace "${work}/trace.jsonl" 2>/dev/null
  frame="$(first_frame "${work}/trace.jsonl" '"winShown":true')"
  grep -v -E '^[0-9]+ quit' "${work}/wins/${size}/level_01.txt" >"${script}"
  printf '%d down 0.5 0.935\n%d up\n' $((frame + 60)) $((frame + 62)) >>"${script}"
  echo "${script}"
}

for size in "${sizes[@]}"; do
  shot menu 60
  # From the frame the player arrives before the boss's stage: the hop, then 45 frames of it.
  # Level 18's warlord: a boss level the solver wins at every shape (on the tallest it finds no
  # safe throw on some stages of the others).
  replay boss 18 "\"currentBlock\":$(boss_stage 18)," 150
  replay win 01 '"winShown":true' 40
  # 2.7 s after the tap on NEXT: the fade out, the swap, the wait and the fade in are over.
  replay waiting 01 '"winShown":true' 222 "$(after_next)"
  shot aim 140 --input tools/screens/aim.txt
  shot lose 460 --input tools/screens/lose.txt
done
size="${sizes[0]}"
replay death 01 '"countEnemyDie":2,' 60
replay emperor 30 "\"currentBlock\":$(boss_stage 30)," 150
settings="$(patched settings templates/ui/settings_panel.json \
  $'"name": "Panel",\n        "active": false,' '"name": "Panel",')"
shot settings 80 --content "${settings}"
overdraw="$(patched overdraw scenes/game.json \
  $'"type": "ReplacementShaderEffect",\n          "enabled": false,' '"type": "ReplacementShaderEffect",')"
shot overdraw 60 --content "${overdraw}"
