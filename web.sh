#!/usr/bin/env bash
# Builds the game for the browser (WebAssembly + WebGL 2) into build/web/ and serves it:
#
#   ./web.sh              build, then serve on http://127.0.0.1:8080/ (Ctrl-C stops)
#   ./web.sh --no-serve   build only
#
# build/web/: index.html, curveshot.js + curveshot.wasm (the program), curveshot.data +
# curveshot-data.js (the content, preloaded before the program starts). The first build also
# compiles the game's libraries for WebAssembly (scripts/web-deps.sh, a few minutes, kept in
# build/web-deps/); later builds take seconds.
# Environment: WEB_PORT (default 8080), WEB_JOBS (default: all cores).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "${root}"

serve=1
for arg in "$@"; do
  case "${arg}" in
  --no-serve) serve=0 ;;
  -h | --help)
    sed -n '2,11s/^# \{0,1\}//p' "$0"
    exit 0
    ;;
  *)
    echo "web.sh: unknown argument '${arg}' (usage: ./web.sh [--no-serve])" >&2
    exit 2
    ;;
  esac
done

scripts/install-deps.sh scripts/packages-web.txt
WEB_DEPS_JOBS="${WEB_JOBS:-$(nproc)}" scripts/web-deps.sh
# Emscripten's JS tools need acorn; a node that is not Debian's does not look there itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:${NODE_PATH}}"

objects="build/web-obj"
out="build/web"
cmake -G Ninja -S . -B "${objects}" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="${root}/build/web-deps/prefix/web-deps.cmake" >&2
cmake --build "${objects}" --target curveshot -j "${WEB_JOBS:-$(nproc)}" >&2

# Into a fresh folder, then swapped in whole: a server never hands out half a build.
staging="$(mktemp -d "${root}/build/web.new.XXXXXX")"
chmod 755 "${staging}"
trap 'rm -rf "${staging}"' EXIT
cp "${objects}/app/curveshot.js" "${objects}/app/curveshot.wasm" app/web/index.html "${staging}/"
python3 /usr/share/emscripten/tools/file_packager.py "${staging}/curveshot.data" \
  --preload "${root}/content@/content" --js-output="${staging}/curveshot-data.js" \
  >&2
# Installable and offline: the manifest and icons drawn from the game's own art, the page's
# side of the service worker, and the worker with the list and hash of every file above (last).
python3 tools/make_web_icons.py "${staging}"
cp app/web/offline.js "${staging}/"
python3 tools/make_web_worker.py app/web/sw.js "${staging}"
rm -rf "${out}.old"
if [[ -d "${out}" ]]; then mv "${out}" "${out}.old"; fi
mv "${staging}" "${out}"
rm -rf "${out}.old"
trap - EXIT

sizes="$(cd "${out}" && for f in curveshot.wasm curveshot.js curveshot.data curveshot-data.js; do
  printf '%s %s\n' "$(stat -c %s "${f}")" "$(gzip -9c "${f}" | wc -c)"
done | awk '{raw += $1; gz += $2} END {printf "%.1f MB, %.1f MB gzip'\''d", raw / 1e6, gz / 1e6}')"
echo "web.sh: built ${out}/ (${sizes})" >&2

if ((serve)); then
  port="${WEB_PORT:-8080}"
  echo "web.sh: serving http://127.0.0.1:${port}/ (Ctrl-C stops)" >&2
  exec python3 -m http.server "${port}" --bind 127.0.0.1 --directory "${out}"
fi
