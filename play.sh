#!/usr/bin/env bash
# Builds and runs the game: ./play.sh [curveshot options...]
# Build output goes to stderr so that the game's own stdout stays clean.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

"${root}/scripts/install-deps.sh"

# cmake --preset reads CMakePresets.json from the working directory; the game
# itself runs from the caller's directory so relative paths in its arguments work.
(
  cd "${root}"
  cmake --preset release >&2
  cmake --build --preset release --target curveshot >&2
)

needs_display=1
for arg in "$@"; do
  case "${arg}" in
  --headless | --headless=* | -h | --help) needs_display=0 ;;
  esac
done
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${SDL_VIDEODRIVER:-}" ]] &&
  ((needs_display)); then
  echo "play.sh: no display found (DISPLAY and WAYLAND_DISPLAY are unset); try" \
    "./play.sh --headless --frames 120, or set SDL_VIDEODRIVER=offscreen" >&2
  exit 1
fi

exec "${root}/build/release/app/curveshot" "$@"
