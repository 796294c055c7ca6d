#!/usr/bin/env bash
# Builds the C/C++ libraries the game links for WebAssembly (Emscripten), from Debian's
# source packages, as static libraries with their headers in build/web-deps/prefix/.
#
#   scripts/web-deps.sh            build whatever is missing or out of date (seconds when done)
#   scripts/web-deps.sh --clean    forget everything built and start again
#
# Emscripten's own ports (-sUSE_SDL=2 and the like) download from the internet, so every
# library comes from `apt-get source` through a private apt configuration under
# build/web-deps/apt/ that mirrors the system's Debian entries as deb-src; the system's
# sources are left alone (recastnavigation falls back to Debian unstable's source package
# where the mirror lacks the release's tarball). Header-only libraries (GLM, nlohmann-json,
# CLI11, stb) are the installed Debian headers, linked into the prefix.
#
# Output: prefix/include, prefix/lib (+ CMake configs / pkg-config files), and
#   prefix/web-deps.cmake  a toolchain file for the game's web build (wraps Emscripten's)
#   prefix/flags.env       the compile and link flags every object must share
#
# Environment:
#   WEB_DEPS_DIR           output folder (default: <repo>/build/web-deps)
#   WEB_DEPS_JOBS          parallel jobs (default 6)
#   RECAST_SOURCE_DIR      a recastnavigation source tree to use when apt cannot fetch one
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "${here}/.." && pwd)"
out="${WEB_DEPS_DIR:-${repo}/build/web-deps}"
jobs="${WEB_DEPS_JOBS:-6}"
prefix="${out}/prefix"
src="${out}/src"
bld="${out}/build"
logs="${out}/logs"
stamps="${prefix}/.stamps"

# Every object in the game must agree on these: no -pthread (SharedArrayBuffer would need
# cross-origin isolation headers on the page), WebGL2 via GLES3 headers. C++ exceptions are
# enabled only where a library's API reports errors with them (fmt, spdlog); C libraries
# and Bullet/Recast/ImGui stay without the extra invoke wrappers. Mixing is supported by
# emcc; the final link needs -fexceptions because the game catches.
opt_flags="-O2"
cxx_exc_flags="-fexceptions"
imgui_defs="-DIMGUI_IMPL_OPENGL_ES3"
sqlite_defs="-DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_USE_URI=1 \
-DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_SECURE_DELETE -DSQLITE_DEFAULT_MEMSTATUS=0"

log() { echo "web-deps: $*" >&2; }
die() {
  log "$*"
  exit 1
}

if [[ "${1:-}" == "--clean" ]]; then
  log "removing ${prefix} ${bld} ${src}"
  rm -rf "${prefix}" "${bld}" "${src}"
  shift
fi
if [[ $# -gt 0 ]]; then
  die "unknown argument '$1' (usage: $0 [--clean])"
fi

# --- packages ----------------------------------------------------------------------------
"${here}/install-deps.sh" "${here}/packages-web.txt" || die "could not install the web build's packages"

# Emscripten's JS tools need acorn; a node that is not Debian's does not look in
# /usr/share/nodejs by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:${NODE_PATH}}"
emscripten_cmake="/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake"
[[ -r "${emscripten_cmake}" ]] || die "${emscripten_cmake} missing: is emscripten installed?"
em_version="$(emcc --version 2>/dev/null | head -1 | sed -n 's/.*) \([0-9.]*\).*/\1/p')"
[[ -n "${em_version}" ]] || die "emcc does not run (emcc --version failed)"

mkdir -p "${prefix}/include" "${prefix}/lib" "${stamps}" "${src}" "${bld}" "${logs}"

# --- sources -----------------------------------------------------------------------------
# Two private configurations: this release's sources, and Debian unstable's as a fallback
# for a package whose release source the mirror does not serve.
aptdir=""
apt_opts=()
use_channel() { # release | unstable
  aptdir="${out}/apt"
  [[ "$1" == "unstable" ]] && aptdir="${out}/apt-unstable"
  apt_opts=(-o "Dir::Etc::sourcelist=${aptdir}/sources.list"
    -o "Dir::Etc::sourceparts=${aptdir}/sources.list.d"
    -o "Dir::State::Lists=${aptdir}/lists"
    -o "Dir::Cache=${aptdir}/cache")
}

# deb-src twins of the system's enabled Debian entries (this release's suites only, so a
# third-party repository without sources does not break the update).
write_source_list() {
  local codename
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  [[ -n "${codename}" ]] || die "no VERSION_CODENAME in /etc/os-release"
  {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [[ -r "${f}" ]] || continue
      sed -n -E "s/^[[:space:]]*deb[[:space:]]+(.*[[:space:]]${codename}([-/][a-z-]+)?[[:space:]].*)$/deb-src \1/p" "${f}"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
      [[ -r "${f}" ]] || continue
      # deb822 stanzas: Types / URIs / Suites / Components / Signed-By / Enabled.
      awk -v codename="${codename}" '
        function flush() {
          if (types ~ /(^| )deb( |$)/ && enabled != "no" && uris != "" && suites != "") {
            n = split(uris, u, " "); m = split(suites, s, " ")
            for (i = 1; i <= n; i++) for (j = 1; j <= m; j++)
              if (s[j] == codename || index(s[j], codename "-") == 1)
                printf "deb-src %s%s %s %s\n", (key != "" ? "[signed-by=" key "] " : ""), u[i], s[j], comps
          }
          types = uris = suites = comps = key = ""; enabled = "yes"
        }
        /^[[:space:]]*#/ { next }
        /^[[:space:]]*$/ { flush(); next }
        {
          line = $0; field = tolower(line); sub(/:.*/, "", field); sub(/^[^:]*:[[:space:]]*/, "", line)
          if (field == "types") types = line
          else if (field == "uris") uris = line
          else if (field == "suites") suites = line
          else if (field == "components") comps = line
          else if (field == "signed-by") key = line
          else if (field == "enabled") enabled = tolower(line)
        }
        END { flush() }' "${f}"
    done
  } | sort -u
}

declare -A apt_ready=()
prepare_apt() { # CHANNEL: selects it, and refreshes its lists when they are missing or stale
  use_channel "$1"
  [[ -n "${apt_ready[$1]:-}" ]] && return 0
  mkdir -p "${aptdir}/lists/partial" "${aptdir}/cache/archives/partial" "${aptdir}/sources.list.d"
  local list codename
  list="$(write_source_list)"
  [[ -n "${list}" ]] || die "no Debian entries found in /etc/apt/sources.list{,.d} to mirror as deb-src"
  if [[ "$1" == "unstable" ]]; then
    codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
    list="$(printf '%s\n' "${list}" | awk -v c="${codename}" '$(NF-1) == c || $(NF-2) == c' |
      head -1 | sed -E "s/ ${codename} / unstable /")"
    [[ -n "${list}" ]] || die "no ${codename} entry to derive an unstable deb-src entry from"
  fi
  if [[ ! -f "${aptdir}/sources.list" ]] || [[ "$(cat "${aptdir}/sources.list")" != "${list}" ]] ||
    ! compgen -G "${aptdir}/lists/*Sources*" >/dev/null; then
    printf '%s\n' "${list}" >"${aptdir}/sources.list"
    log "apt-get update (deb-src, private lists in ${aptdir})"
    apt-get "${apt_opts[@]}" update >"${logs}/apt-update-$1.log" 2>&1 ||
      die "apt-get update failed, see ${logs}/apt-update-$1.log"
  fi
  apt_ready[$1]=1
}

# Prints the Debian source version apt would fetch for a source package.
source_version() {
  apt-cache "${apt_opts[@]}" showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1
}

unpack_quilt() { # PKG UPSTREAM DEBIAN_TARBALL DIR
  local orig p
  orig="$(compgen -G "${src}/$1_$2.orig.tar.*" | head -1)"
  rm -rf "$4" && mkdir -p "$4" &&
    tar -xf "${orig}" -C "$4" --strip-components=1 &&
    rm -rf "$4/debian" && tar -xf "$3" -C "$4" || { log "$1: cannot unpack ${orig}"; return 1; }
  [[ -f "$4/debian/patches/series" ]] || return 0
  while read -r p _; do
    [[ -z "${p}" || "${p}" == \#* ]] && continue
    patch -d "$4" -p1 -s --no-backup-if-mismatch <"$4/debian/patches/${p}" \
      >>"${logs}/fetch-$1.log" 2>&1 || { log "$1: Debian patch ${p} does not apply"; return 1; }
  done <"$4/debian/patches/series"
}

# fetch PKG [CHANNEL]: unpacks PKG's source into ${src}/PKG-<version> (once), prints the folder.
fetch() {
  local pkg="$1" version upstream dir
  prepare_apt "${2:-release}"
  version="$(source_version "${pkg}")"
  [[ -n "${version}" ]] || { log "${pkg}: no source package in ${aptdir}/sources.list"; return 1; }
  upstream="${version#*:}"
  upstream="${upstream%-*}"
  dir="${src}/${pkg}-${upstream}"
  if [[ ! -f "${dir}/.unpacked" ]]; then
    rm -rf "${dir}"
    log "${pkg}: apt-get source ${pkg}=${version}"
    local base="${src}/${pkg}_${version#*:}"
    if (cd "${src}" && apt-get "${apt_opts[@]}" source --download-only "${pkg}=${version}" \
      >"${logs}/fetch-${pkg}.log" 2>&1); then
      (cd "${src}" && dpkg-source --no-check -x "${base##*/}.dsc" "${dir}" \
        >>"${logs}/fetch-${pkg}.log" 2>&1) || { log "${pkg}: unpack failed"; return 1; }
    elif compgen -G "${src}/${pkg}_${upstream}.orig.tar.*" >/dev/null && [[ -f "${base}.debian.tar.xz" ]]; then
      # Only the .dsc is missing on the mirror: apt has checked both tarballs against the
      # signed Sources index, so unpack them as dpkg-source would (3.0 quilt format).
      log "${pkg}: no .dsc on the mirror; unpacking the verified tarballs and Debian's patches"
      unpack_quilt "${pkg}" "${upstream}" "${base}.debian.tar.xz" "${dir}" || return 1
    else
      log "${pkg}: download failed, see ${logs}/fetch-${pkg}.log"
      return 1
    fi
    touch "${dir}/.unpacked"
  fi
  echo "${dir}"
}

# --- helpers -----------------------------------------------------------------------------
# up_to_date NAME KEY: true when NAME was built with exactly KEY (versions, flags, recipe).
up_to_date() { [[ -f "${stamps}/$1" && "$(cat "${stamps}/$1")" == "$2" ]]; }
mark_built() { printf '%s' "$2" >"${stamps}/$1"; }

# run NAME CMD...: runs CMD with its output in logs/NAME.log, and names the log on failure.
run() {
  local name="$1"
  shift
  if ! "$@" >>"${logs}/${name}.log" 2>&1; then
    log "${name}: '$*' failed; last lines of ${logs}/${name}.log:"
    tail -n 25 "${logs}/${name}.log" >&2
    return 1
  fi
}

cmake_lib() { # NAME SOURCE_DIR [cmake args...]: configure, build, install into the prefix.
  local name="$1" dir="$2"
  shift 2
  rm -rf "${bld}/${name}"
  : >"${logs}/${name}.log"
  run "${name}" emcmake cmake -S "${dir}" -B "${bld}/${name}" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="${prefix}" \
    -DCMAKE_FIND_ROOT_PATH="${prefix}" -DCMAKE_PREFIX_PATH="${prefix}" \
    -DCMAKE_C_FLAGS_RELEASE="${opt_flags} -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="${opt_flags} -DNDEBUG" \
    -DBUILD_SHARED_LIBS=OFF "$@" &&
    run "${name}" cmake --build "${bld}/${name}" -j "${jobs}" &&
    run "${name}" cmake --install "${bld}/${name}"
}

built=()
skipped=()
failed=()
step() { # NAME KEY FUNCTION: builds unless up to date, and keeps going after a failure.
  # The key also covers the recipe's own text, so editing a build function rebuilds it.
  local name="$1" fn="$3" t0=${SECONDS} key
  key="$2 recipe=$(declare -f "$3" cmake_lib run | sha1sum | cut -c1-12)"
  if up_to_date "${name}" "${key}"; then
    skipped+=("${name}")
    return 0
  fi
  log "${name}: building"
  if "${fn}"; then
    mark_built "${name}" "${key}"
    built+=("${name} ($((SECONDS - t0)) s)")
  else
    rm -f "${stamps}/${name}"
    failed+=("${name}")
  fi
}

# The version part of a cache key: the unpacked source folder's name.
key_of() { echo "em=${em_version} src=$(basename "$1") $2"; }

# --- libraries ---------------------------------------------------------------------------
build_sdl2() {
  cmake_lib sdl2 "${sdl2_src}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF -DSDL_OPENGLES=ON -DSDL_OPENGL=OFF \
    -DSDL_STATIC_PIC=OFF -DSDL2_DISABLE_SDL2MAIN=ON -DSDL_INSTALL_TESTS=OFF
}

build_sdl2_mixer() {
  # The content's clips are WAV; the web package carries them as Ogg Vorbis (web.sh), decoded
  # by the stb_vorbis copy in SDL_mixer's own source, so no libvorbis/libogg to build.
  cmake_lib sdl2_mixer "${mixer_src}" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF \
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_VORBIS=STB -DCMAKE_POSITION_INDEPENDENT_CODE=OFF -DSDL2_DIR="${prefix}/lib/cmake/SDL2" &&
    # A static-only build exports SDL2_mixer::SDL2_mixer-static alone; give it the usual name
    # as SDL2's own config does for SDL2::SDL2, so the game's CMake needs no web branch.
    cat >>"${prefix}/lib/cmake/SDL2_mixer/SDL2_mixerConfig.cmake" <<'EOF'

# Added by scripts/web-deps.sh: the name the game links, for this static-only build.
if(TARGET SDL2_mixer::SDL2_mixer-static AND NOT TARGET SDL2_mixer::SDL2_mixer)
  add_library(SDL2_mixer::SDL2_mixer INTERFACE IMPORTED)
  set_target_properties(SDL2_mixer::SDL2_mixer PROPERTIES
                        INTERFACE_LINK_LIBRARIES "SDL2_mixer::SDL2_mixer-static;SDL2::SDL2")
endif()
EOF
}

build_bullet() {
  # Single precision, like Debian's default libbullet-dev; only the Bullet 2 libraries.
  cmake_lib bullet "${bullet_src}" -DUSE_DOUBLE_PRECISION=OFF -DBUILD_BULLET3=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
    -DINSTALL_LIBS=ON -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF
}

build_recast() {
  cmake_lib recast "${recast_src}" -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF \
    -DRECASTNAVIGATION_EXAMPLES=OFF -DRECASTNAVIGATION_STATIC=ON
}

build_fmt() {
  cmake_lib fmt "${fmt_src}" -DFMT_DOC=OFF -DFMT_TEST=OFF -DFMT_INSTALL=ON \
    -DCMAKE_CXX_FLAGS="${cxx_exc_flags}"
}

build_spdlog() {
  # Compiled library against the fmt built above (as Debian's libspdlog is).
  rm -rf "${spdlog_src}/include/spdlog/fmt/bundled"
  cmake_lib spdlog "${spdlog_src}" -DSPDLOG_FMT_EXTERNAL=ON -DSPDLOG_BUILD_EXAMPLE=OFF \
    -DSPDLOG_BUILD_TESTS=OFF -DSPDLOG_BUILD_SHARED=OFF -DSPDLOG_INSTALL=ON \
    -DCMAKE_CXX_FLAGS="${cxx_exc_flags}" -Dfmt_DIR="${prefix}/lib/cmake/fmt" &&
    # Its pkg-config template hard-codes -pthread, which would change every object's ABI.
    sed -i 's/ -pthread//' "${prefix}/lib/pkgconfig/spdlog.pc"
}

build_sqlite3() {
  # Debian ships the full tree; the amalgamation is generated with host tools, then the one
  # file is compiled with emcc.
  local b="${bld}/sqlite3"
  rm -rf "${b}"
  mkdir -p "${b}"
  : >"${logs}/sqlite3.log"
  (cd "${b}" && run sqlite3 "${sqlite_src}/configure" --disable-tcl --disable-readline \
    --disable-threadsafe) &&
    (cd "${b}" && run sqlite3 make -j "${jobs}" sqlite3.c) &&
    run sqlite3 emcc ${opt_flags} ${sqlite_defs} -c "${b}/sqlite3.c" -o "${b}/sqlite3.o" &&
    run sqlite3 emar rcs "${b}/libsqlite3.a" "${b}/sqlite3.o" &&
    install -m 644 "${b}/libsqlite3.a" "${prefix}/lib/" &&
    install -m 644 "${b}/sqlite3.h" "${b}/sqlite3ext.h" "${prefix}/include/"
}

build_imgui() {
  # Core, the C++ std::string helpers, and the SDL2 + OpenGL3 (ES3/WebGL2) backends, with
  # the stb copies bundled in imgui (static there, so they cannot clash with the game's).
  local b="${bld}/imgui" f objs=()
  rm -rf "${b}"
  mkdir -p "${b}"
  : >"${logs}/imgui.log"
  for f in imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp imgui_demo.cpp \
    misc/cpp/imgui_stdlib.cpp backends/imgui_impl_sdl.cpp backends/imgui_impl_opengl3.cpp; do
    objs+=("${b}/$(basename "${f%.cpp}").o")
    run imgui em++ -std=c++17 ${opt_flags} -DNDEBUG ${imgui_defs} -I"${imgui_src}" \
      -I"${prefix}/include/SDL2" -c "${imgui_src}/${f}" -o "${objs[-1]}" || return 1
  done
  run imgui emar rcs "${b}/libimgui.a" "${objs[@]}" || return 1
  local inc="${prefix}/include/imgui"
  rm -rf "${inc}"
  mkdir -p "${inc}/backends" "${prefix}/lib/pkgconfig" &&
    install -m 644 "${imgui_src}"/*.h "${imgui_src}/misc/cpp/imgui_stdlib.h" "${inc}/" &&
    install -m 644 "${imgui_src}"/backends/imgui_impl_{sdl,opengl3,opengl3_loader}.h "${inc}/backends/" &&
    install -m 644 "${b}/libimgui.a" "${prefix}/lib/" || return 1
  cat >"${prefix}/lib/pkgconfig/imgui.pc" <<EOF
prefix=${prefix}
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: imgui
Description: Dear ImGui for WebAssembly (SDL2 + OpenGL ES3 backends)
Version: $(basename "${imgui_src}" | sed 's/^imgui-//')
Libs: -L\${libdir} -limgui
Cflags: -I\${includedir}/imgui ${imgui_defs}
EOF
}

# --- run ---------------------------------------------------------------------------------
t_start=${SECONDS}
sources_failed=()
src_of() { # VAR PKG [CHANNEL]: sets VAR to PKG's unpacked source folder, or records the failure.
  local dir
  if dir="$(fetch "$2" "${3:-release}")"; then
    printf -v "$1" '%s' "${dir}"
  else
    printf -v "$1" '%s' ""
    sources_failed+=("$2")
  fi
}

# Fast path: when every stamp matches what the cached sources say, nothing touches apt.
cached_src() { # PKG: the unpacked folder of PKG already in ${src}, if exactly one
  local d=("${src}/$1"-[0-9]*/.unpacked)
  [[ ${#d[@]} -eq 1 && -f "${d[0]}" ]] && dirname "${d[0]}"
}
for pair in sdl2_src:libsdl2 mixer_src:libsdl2-mixer bullet_src:bullet fmt_src:fmtlib \
  spdlog_src:spdlog sqlite_src:sqlite3 imgui_src:imgui; do
  var="${pair%%:*}"
  pkg="${pair#*:}"
  dir="$(cached_src "${pkg}" || true)"
  if [[ -n "${dir}" ]]; then printf -v "${var}" '%s' "${dir}"; else src_of "${var}" "${pkg}"; fi
done
recast_src=""
if [[ -n "${RECAST_SOURCE_DIR:-}" ]]; then
  [[ -f "${RECAST_SOURCE_DIR}/Detour/Include/DetourNavMesh.h" ]] ||
    die "RECAST_SOURCE_DIR=${RECAST_SOURCE_DIR} is not a recastnavigation source tree"
  recast_src="$(cd "${RECAST_SOURCE_DIR}" && pwd)"
else
  recast_src="$(cached_src recastnavigation || true)"
  if [[ -z "${recast_src}" ]] && ! recast_src="$(fetch recastnavigation)"; then
    # This mirror serves bookworm's recastnavigation .dsc but not its tarball; unstable's
    # Debian source (a newer upstream, same API for what the game calls) is the fallback.
    log "recastnavigation: trying Debian unstable's source package instead"
    src_of recast_src recastnavigation unstable
  fi
fi

# Order matters: SDL2_mixer and ImGui need SDL2, spdlog needs fmt.
[[ -n "${sdl2_src}" ]] && step sdl2 "$(key_of "${sdl2_src}" "${opt_flags}")" build_sdl2
[[ -n "${mixer_src}" ]] && step sdl2_mixer "$(key_of "${mixer_src}" "${opt_flags}")" build_sdl2_mixer
[[ -n "${bullet_src}" ]] && step bullet "$(key_of "${bullet_src}" "${opt_flags}")" build_bullet
[[ -n "${recast_src}" ]] && step recast "$(key_of "${recast_src}" "${opt_flags}")" build_recast
[[ -n "${fmt_src}" ]] && step fmt "$(key_of "${fmt_src}" "${opt_flags} ${cxx_exc_flags}")" build_fmt
[[ -n "${spdlog_src}" ]] &&
  step spdlog "$(key_of "${spdlog_src}" "${opt_flags} ${cxx_exc_flags} $(basename "${fmt_src}")")" build_spdlog
[[ -n "${sqlite_src}" ]] && step sqlite3 "$(key_of "${sqlite_src}" "${opt_flags} ${sqlite_defs}")" build_sqlite3
[[ -n "${imgui_src}" ]] && step imgui "$(key_of "${imgui_src}" "${opt_flags} ${imgui_defs}")" build_imgui

# Header-only libraries: Debian's installed headers, linked in so the prefix is the only
# include root the web build needs (Emscripten's CMake searches only its sysroot and the
# prefix, never /usr).
for h in glm nlohmann CLI stb; do
  [[ -e "/usr/include/${h}" ]] || die "/usr/include/${h} missing (header-only library not installed)"
  ln -sfn "/usr/include/${h}" "${prefix}/include/${h}"
done
# Their CMake configs locate headers relative to themselves, so linked here they point at
# the links above.
mkdir -p "${prefix}/share/cmake"
for c in glm nlohmann_json CLI11; do
  [[ -d "/usr/share/cmake/${c}" ]] || die "/usr/share/cmake/${c} missing (CMake config of ${c})"
  ln -sfn "/usr/share/cmake/${c}" "${prefix}/share/cmake/${c}"
done

# Flags the game's own objects and its final link must use. SDL's Emscripten audio calls
# two JS helpers that only Emscripten's own SDL port pulls in; without them Mix_OpenAudio
# dies with "autoResumeAudioContext is not defined". They go in a response file so their
# '$' needs no quoting in a shell or in CMake.
printf '%s\n' '-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=["$autoResumeAudioContext","$dynCall"]' \
  >"${prefix}/web-link.rsp"
link_flags="${opt_flags} ${cxx_exc_flags} -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 @${prefix}/web-link.rsp"
cat >"${prefix}/flags.env" <<EOF
# Source this (or copy the values) for the game's web build; every object shares them.
WEB_DEPS_PREFIX='${prefix}'
WEB_CFLAGS='${opt_flags}'
WEB_CXXFLAGS='${opt_flags} ${cxx_exc_flags} ${imgui_defs}'
WEB_LDFLAGS='${link_flags}'
# SDL2_mixer by its path: emcc turns '-lSDL2_mixer' into Emscripten's downloaded port.
WEB_LIBS='-L${prefix}/lib -limgui -lspdlog -lfmt ${prefix}/lib/libSDL2_mixer.a -lSDL2 -lBulletDynamics -lBulletCollision -lLinearMath -lDetourCrowd -lDetour -lRecast -lsqlite3'
# Running a build under node v18+ (not in a browser): 'node --no-experimental-fetch out.js',
# as this Emscripten's loader tries fetch() on a file path there.
EOF
cat >"${prefix}/web-deps.cmake" <<EOF
# Toolchain file for the game's web build: Emscripten plus the libraries in this prefix.
#   cmake -G Ninja -S . -B build/web-obj -DCMAKE_TOOLCHAIN_FILE=${prefix}/web-deps.cmake (./web.sh)
include("${emscripten_cmake}")
list(PREPEND CMAKE_FIND_ROOT_PATH "${prefix}")
list(PREPEND CMAKE_PREFIX_PATH "${prefix}")
set(ENV{PKG_CONFIG_LIBDIR} "${prefix}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(CMAKE_C_FLAGS_INIT "${opt_flags}")
set(CMAKE_CXX_FLAGS_INIT "${opt_flags} ${cxx_exc_flags} ${imgui_defs}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${link_flags}")
# Emscripten's sysroot carries a CMake config for its SDL2 port; the one here must win.
set(SDL2_DIR "${prefix}/lib/cmake/SDL2" CACHE PATH "")
set(SDL2_mixer_DIR "${prefix}/lib/cmake/SDL2_mixer" CACHE PATH "")
EOF

log "done in $((SECONDS - t_start)) s: built ${built[*]:-nothing}; up to date ${skipped[*]:-nothing}"
if ((${#sources_failed[@]} + ${#failed[@]} > 0)); then
  ((${#sources_failed[@]} > 0)) && log "no source for: ${sources_failed[*]}" \
    "(set RECAST_SOURCE_DIR to an upstream recastnavigation tree if its Debian source is unreachable)"
  ((${#failed[@]} > 0)) && log "failed to build: ${failed[*]} (logs in ${logs})"
  exit 1
fi
