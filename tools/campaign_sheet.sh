#!/usr/bin/env bash
# Regenerates docs/campaign.png, the campaign's contact sheet: one offscreen picture (Mesa, no
# window) of every level of the shipped list at its first stage with the aim held (the input
# of tools/screens/aim.txt, frame 140, as the README's aim picture), at 540x960, laid out as a
# grid of 180x320 tiles, 6 to a row, each labelled with its level number.
#
#   tools/campaign_sheet.sh [OUT_FILE]        (default docs/campaign.png)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "${root}"
out="$(realpath -m "${1:-docs/campaign.png}")"
scripts/install-deps.sh
# CURVESHOT_BUILD=DIR uses a build folder of your own (configured already) instead of the preset's.
build="${CURVESHOT_BUILD:-build/release}"
[[ -n "${CURVESHOT_BUILD:-}" ]] || cmake --preset release >/dev/null
cmake --build "${build}" --target curveshot campaign_sheet

bin="${build}/app/curveshot"
work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT

# The level files of the game scene's list, in play order.
mapfile -t levels < <(python3 - content/scenes/game.json <<'PY'
import json, sys
scene = json.load(open(sys.argv[1]))
def find(node):
    if isinstance(node, dict):
        if "m_Levels" in node:
            return node["m_Levels"]
        node = list(node.values())
    if isinstance(node, list):
        for child in node:
            found = find(child)
            if found:
                return found
    return None
levels = find(scene)
if not levels:
    sys.exit(f"{sys.argv[1]}: no m_Levels list found")
print("\n".join(levels))
PY
)

pictures=()
for i in "${!levels[@]}"; do
  picture="${work}/level_$((i + 1)).png"
  rm -rf "${work}/data"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy CURVESHOT_LOG_QUIET=1 "${bin}" \
    --width 540 --height 960 --data-dir "${work}/data" --level "${i}" \
    --frames 141 --screenshot "${picture}" --screenshot-frame 140 \
    --input tools/screens/aim.txt ||
    { echo "campaign_sheet.sh: ${levels[i]} (level $((i + 1))) gave no picture" >&2; exit 1; }
  pictures+=("${picture}")
done
mkdir -p "$(dirname "${out}")"
"${build}/tools/campaign_sheet" "${out}" 6 180 320 1 "${pictures[@]}"
echo "${out}"
