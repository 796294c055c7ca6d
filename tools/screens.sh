#!/usr/bin/env bash
# Regenerates docs/screens/: offscreen screenshots (Mesa, no window) of the main menu, the aim
# held, the lose screen, the settings panel and the overdraw view, at 540x960.
#
#   tools/screens.sh
#
# Each picture is one run of the real program on the shipped content with an input script from
# tools/screens/; the settings panel and the overdraw view play a copy of the content in which
# the panel starts shown or the camera's overdraw switch starts on, as the inspector (F1) would
# turn them on by hand.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "${root}"
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target curveshot

bin="build/release/app/curveshot"
out="docs/screens"
work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT
mkdir -p "${out}"

# shot NAME FRAME [curveshot options...]
shot() {
  local name="$1" frame="$2"
  shift 2
  rm -rf "${work}/data"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy CURVESHOT_LOG_QUIET=1 "${bin}" \
    --width 540 --height 960 --data-dir "${work}/data" --frames $((frame + 1)) \
    --screenshot "${out}/${name}.png" --screenshot-frame "${frame}" "$@"
  echo "${out}/${name}.png"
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

shot menu 60
shot aim 140 --input tools/screens/aim.txt
shot lose 460 --input tools/screens/lose.txt
settings="$(patched settings templates/ui/settings_panel.json \
  $'"name": "Panel",\n        "active": false,' '"name": "Panel",')"
shot settings 80 --content "${settings}"
overdraw="$(patched overdraw scenes/game.json \
  $'"type": "ReplacementShaderEffect",\n          "enabled": false,' '"type": "ReplacementShaderEffect",')"
shot overdraw 60 --content "${overdraw}"
