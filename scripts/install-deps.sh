#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages.txt (or in the list
# file given) that are missing. Silent and instant when everything is already
# installed, so every entry script can call it unconditionally.
#
#   scripts/install-deps.sh                          the game's build and tests
#   scripts/install-deps.sh scripts/packages-web.txt the browser build and its test
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
list="${1:-${here}/packages.txt}"

if [[ ! -r "${list}" ]]; then
  echo "install-deps: cannot read ${list}" >&2
  exit 1
fi

wanted=()
while IFS= read -r line || [[ -n "${line}" ]]; do
  pkg="${line%%#*}"
  pkg="${pkg//[[:space:]]/}"
  if [[ -n "${pkg}" ]]; then
    wanted+=("${pkg}")
  fi
done <"${list}"

# One dpkg-query for the whole list keeps the common case (all installed) fast.
# A removed package keeps a dpkg record ("deinstall ok config-files"), so only
# the exact installed status counts; unknown packages print nothing here.
declare -A installed=()
while read -r name status; do
  if [[ "${status}" == "install ok installed" ]]; then
    installed["${name}"]=1
  fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null || true)

missing=()
for pkg in "${wanted[@]}"; do
  if [[ -z "${installed[${pkg}]:-}" ]]; then
    missing+=("${pkg}")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

if ! command -v apt-get >/dev/null 2>&1; then
  echo "install-deps: missing packages: ${missing[*]}; apt-get not found —" \
    "install them with this system's package manager" >&2
  exit 1
fi

as_root=()
if [[ "$(id -u)" -ne 0 ]]; then
  if command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "install-deps: missing packages: ${missing[*]}; not root and sudo not found —" \
      "run 'apt-get install ${missing[*]}' as root" >&2
    exit 1
  fi
fi

echo "install-deps: installing ${missing[*]}" >&2
if ! "${as_root[@]}" apt-get update ||
  ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"; then
  echo "install-deps: could not install: ${missing[*]}" >&2
  exit 1
fi
