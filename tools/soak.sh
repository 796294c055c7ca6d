#!/usr/bin/env bash
# A long soak, for a person: the seeded bot of tests/soak/ plays every level for MINUTES
# minutes in the sanitize build (ASan + UBSan), then prints the heap balance per level and any
# failure. Further arguments go to the soak program (--seed S, --session-frames F (here 6000
# unless given), --slack B, --start K,K..., --verbose).
#
#   tools/soak.sh MINUTES [SOAK OPTIONS...]
#
# SOAK_BUILD=DIR uses another build folder configured with CURVESHOT_SANITIZE=ON instead of the
# sanitize preset's.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "${root}"

if [[ $# -lt 1 || ! "$1" =~ ^[0-9]+([.][0-9]+)?$ ]]; then
  echo "usage: tools/soak.sh MINUTES [SOAK OPTIONS...]" >&2
  exit 2
fi
minutes="$1"
shift

scripts/install-deps.sh
if [[ -n "${SOAK_BUILD:-}" ]]; then
  build="${SOAK_BUILD}"
  cmake --build "${build}" --target soak
else
  build="build/sanitize"
  cmake --preset sanitize >/dev/null
  cmake --build --preset sanitize --target soak
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export CURVESHOT_LOG_QUIET=1 SDL_AUDIODRIVER=dummy
# Sessions long enough for many visits of each level between two starts.
exec "${build}/tests/soak/soak" --minutes "${minutes}" --session-frames 6000 "$@"
