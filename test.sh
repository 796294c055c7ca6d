#!/usr/bin/env bash
# Builds everything twice (release, and Debug under ASan + UBSan) and runs
# every test of both builds. Both suites always run; the exit status is
# non-zero if either build or any test failed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "${root}"

scripts/install-deps.sh

jobs="$(nproc)"
failed=0
summary=()

# Runs one preset end to end and leaves one summary line for the final report.
run_preset() {
  local preset="$1"
  local log="build/${preset}/ctest.log"

  echo "=== ${preset}: configure and build"
  if ! cmake --preset "${preset}" || ! cmake --build --preset "${preset}"; then
    summary+=("${preset}: build failed")
    return 1
  fi

  echo "=== ${preset}: tests"
  # Quiet logs, no sound device, and a real GL context without a display.
  local status=0
  CURVESHOT_LOG_QUIET=1 SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen \
    ctest --preset "${preset}" -j "${jobs}" --no-tests=error 2>&1 | tee "${log}" ||
    status=$?

  local line
  line="$(grep -E 'tests passed|No tests were found' "${log}" | tail -n 1 || true)"
  summary+=("${preset}: ${line:-ctest gave no summary (exit status ${status})}")
  return "${status}"
}

run_preset release || failed=1
run_preset sanitize || failed=1

echo "=== summary"
printf '%s\n' "${summary[@]}"
if ((failed)); then
  echo "test.sh: FAILED"
  exit 1
fi
echo "test.sh: all passed"
