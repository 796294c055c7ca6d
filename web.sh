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
# Environment: WEB_PORT (default 8080), WEB_JOBS (default: all cores), WEB_OPT (the program's
# optimisation, default -O3; -Oz is 10 % smaller gzip'd but its busy stage's simulation takes
# 60 % longer, see README.md; each level builds in its own build/web-obj-O* folder).
#
# The download (sizes printed at the end, budget checked by tests/web/size_check.py): the
# content is packed smaller (scripts/web-content.py: JSON without whitespace, sounds as Ogg
# Vorbis, no notes), with the busy stage of the page's ?bench mode beside it, and every file
# has precompressed .gz and .br copies beside it for servers that send those.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "${root}"

serve=1
for arg in "$@"; do
  case "${arg}" in
  --no-serve) serve=0 ;;
  -h | --help)
    sed -n '2,17s/^# \{0,1\}//p' "$0"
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

# --- the program's optimisation: -O3 (speed); -Oz would be taken only at a busy stage within
# 10 % of -O3's, and measured 60 % slower (README.md, "The download and the phone budget") ---
opt="${WEB_OPT:--O3}"
[[ "${opt}" =~ ^-O(0|1|2|3|s|z)$ ]] || { echo "web.sh: WEB_OPT=${opt}: want -O0..-O3, -Os or -Oz" >&2; exit 2; }
objects="build/web-obj${opt}"
out="build/web"
# The flags go last on each command line, so they win over the libraries' shared -O2.
cmake -G Ninja -S . -B "${objects}" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="${root}/build/web-deps/prefix/web-deps.cmake" \
  -DCMAKE_C_FLAGS_RELEASE="${opt} -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="${opt} -DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS_RELEASE="${opt}" >&2
cmake --build "${objects}" --target curveshot -j "${WEB_JOBS:-$(nproc)}" >&2

# Into a fresh folder, then swapped in whole: a server never hands out half a build.
staging="$(mktemp -d "${root}/build/web.new.XXXXXX")"
chmod 755 "${staging}"
trap 'rm -rf "${staging}"' EXIT
cp "${objects}/app/curveshot.js" "${objects}/app/curveshot.wasm" app/web/index.html "${staging}/"
# --- packed content: minified, sounds as Ogg Vorbis, plus the benchmark's stage and script ---
packed="$(mktemp -d "${root}/build/web-content.XXXXXX")"
trap 'rm -rf "${staging}" "${packed}"' EXIT
levels_test="tests/content/game_levels/levels_test"
python3 scripts/web-content.py content "${packed}/content" \
  --add "${levels_test}/busy_stage.json=levels_test/busy_stage.json" \
  --add "${levels_test}/slow_disc.json=levels_test/slow_disc.json"
python3 /usr/share/emscripten/tools/file_packager.py "${staging}/curveshot.data" \
  --preload "${packed}/content@/content" "${root}/app/web/bench_busy_stage.txt@/bench/busy_stage.txt" \
  --js-output="${staging}/curveshot-data.js" >&2
rm -rf "${packed}"
# Installable and offline: the manifest and icons drawn from the game's own art, the page's
# side of the service worker, and the worker with the list and hash of every file above (after
# the last file of the build, before their precompressed copies, which the worker leaves out).
python3 tools/make_web_icons.py "${staging}"
cp app/web/offline.js "${staging}/"
python3 tools/make_web_worker.py app/web/sw.js "${staging}"
# --- precompressed copies: the last step before the swap, so every file the page has gets one --
# Brotli's best setting takes seconds on the program, so an unchanged file keeps the copy of the
# build before; the files compress side by side.
precompress() { # FILE: FILE.gz and FILE.br beside it
  local f="$1" before="${out}/${1#"${staging}/"}"
  gzip -9 -n -k -f "${f}"
  command -v brotli >/dev/null || return 0
  if [[ -f "${before}.br" ]] && cmp -s "${f}" "${before}"; then
    cp "${before}.br" "${f}.br"
  else
    brotli -q 11 -k -f "${f}"
  fi
}
jobs_running=()
while IFS= read -r -d '' f; do
  precompress "${f}" &
  jobs_running+=($!)
done < <(find "${staging}" -type f ! -name '*.gz' ! -name '*.br' -print0)
for pid in "${jobs_running[@]}"; do wait "${pid}"; done
rm -rf "${out}.old"
if [[ -d "${out}" ]]; then mv "${out}" "${out}.old"; fi
mv "${staging}" "${out}"
rm -rf "${out}.old"
trap - EXIT

sizes="$(cd "${out}" && for f in curveshot.wasm curveshot.js curveshot.data curveshot-data.js; do
  printf '%s %s\n' "$(stat -c %s "${f}")" "$(gzip -9c "${f}" | wc -c)"
done | awk '{raw += $1; gz += $2} END {printf "%.1f MB, %.1f MB gzip'\''d", raw / 1e6, gz / 1e6}')"
echo "web.sh: built ${out}/ (${sizes}, ${opt})" >&2
# Each file of a first visit, as sent gzip'd and brotli'd, and the total against the budget.
python3 tests/web/size_check.py --site "${out}" --report >&2

if ((serve)); then
  port="${WEB_PORT:-8080}"
  echo "web.sh: serving http://127.0.0.1:${port}/ (Ctrl-C stops)" >&2
  exec python3 -m http.server "${port}" --bind 127.0.0.1 --directory "${out}"
fi
