#!/usr/bin/env bash
# Builds and tests three ways: release; Debug under ASan + UBSan (which also runs the soak, a
# bot playing every level); and the libFuzzer targets under clang (a short seeded run of each,
# then a replay of every input that once crashed one). The release run includes the browser
# test when the browser build exists (./web.sh --no-serve; .ci/run always builds it). All
# suites always run; the exit status is non-zero if any build or test failed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "${root}"

scripts/install-deps.sh

jobs="$(nproc)"
failed=0
summary=()

# Runs one preset end to end and leaves one summary line for the final report; any further
# arguments go to ctest.
run_preset() {
  local preset="$1"
  shift
  local log="build/${preset}/ctest.log"
  local started="${SECONDS}"

  echo "=== ${preset}: configure and build"
  if ! cmake --preset "${preset}" || ! cmake --build --preset "${preset}"; then
    summary+=("${preset}: build failed")
    return 1
  fi
  local built=$((SECONDS - started))

  echo "=== ${preset}: tests"
  # Quiet logs, no sound device, and a real GL context without a display.
  local status=0
  CURVESHOT_LOG_QUIET=1 SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen \
    ctest --preset "${preset}" -j "${jobs}" --no-tests=error "$@" 2>&1 | tee "${log}" ||
    status=$?

  local line
  line="$(grep -E 'tests passed|No tests were found' "${log}" | tail -n 1 || true)"
  line="${line:-ctest gave no summary (exit status ${status})}"
  summary+=("${preset}: ${line} (build ${built} s, tests $((SECONDS - started - built)) s)")
  return "${status}"
}

run_preset release || failed=1
# The campaign table (docs/campaign.md) takes many minutes under the sanitizers and checks
# nothing there that the release run does not: the figures are the same in both builds.
# The browser test (label web) compares the page with the release program; once is enough.
run_preset sanitize --label-exclude 'campaign-table|web' || failed=1
run_preset fuzz || failed=1

echo "=== summary"
printf '%s\n' "${summary[@]}"
if ((failed)); then
  echo "test.sh: FAILED"
  exit 1
fi
echo "test.sh: all passed"
