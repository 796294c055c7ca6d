#!/usr/bin/env bash
# A longer fuzzing session, for a person: every fuzz target (or the ones named) runs for MINUTES
# minutes, one after another, growing its own corpus under build/fuzz/corpus/<target>/ (never in
# the repository). A crash does not end a target's time: the crashing input is kept and the
# target starts again, up to a few restarts. At the end: executions per second, total
# executions and crashes per target.
#
#   tools/fuzz.sh MINUTES [TARGET...]
#
# Crashing inputs land in build/fuzz/artifacts/<target>/. To keep one as a regression input,
# minimise it and copy it under a name that says what it is:
#   build/fuzz/fuzz/fuzz_<target> -minimize_crash=1 -runs=10000 \
#       -exact_artifact_path=fuzz/regression/<target>/<what_it_is>.json CRASH_FILE
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "${root}"

if [[ $# -lt 1 || ! "$1" =~ ^[0-9]+([.][0-9]+)?$ ]]; then
  echo "usage: tools/fuzz.sh MINUTES [TARGET...]" >&2
  exit 2
fi
minutes="$1"
shift

scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

build="build/fuzz"
read -r -a all_targets <<<"$(tr ';' ' ' <"${build}/fuzz/targets.txt")"
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=("${all_targets[@]}")
fi
for t in "${targets[@]}"; do
  if [[ ! -x "${build}/fuzz/fuzz_${t}" ]]; then
    echo "tools/fuzz.sh: no target '${t}' (targets: ${all_targets[*]})" >&2
    exit 2
  fi
done

# A target that keeps crashing at once would otherwise spend its time restarting.
max_restarts=10
seconds="$(awk -v m="${minutes}" 'BEGIN { s = int(m * 60); print (s < 1 ? 1 : s) }')"
report=()
crashed=0

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

fuzz_target() {
  local t="$1"
  local corpus="${build}/corpus/${t}"
  local artifacts="${build}/artifacts/${t}"
  local log="${build}/logs/${t}.log"
  mkdir -p "${corpus}" "${artifacts}" "${build}/logs"
  : >"${log}"
  local started end now execs=0 runs=0 crashes=0 capped=""
  # One line per kind of crash (its first report line), with how often and one input.
  local -A kinds=() examples=()
  started="$(date +%s)"
  end=$((started + seconds))
  echo "=== ${t}: ${minutes} min, corpus ${corpus}"
  while :; do
    now="$(date +%s)"
    ((now < end)) || break
    if ((runs > max_restarts)); then
      capped=" (stopped early after ${max_restarts} restarts)"
      break
    fi
    runs=$((runs + 1))
    local run_log="${build}/logs/${t}.run.log"
    local status=0
    "${build}/fuzz/fuzz_${t}" -max_total_time=$((end - now)) -timeout=30 -rss_limit_mb=2048 \
      -print_final_stats=1 -dict="${build}/fuzz/dict/${t}.dict" \
      -seed_inputs=@"${build}/fuzz/seeds/${t}.txt" -artifact_prefix="${artifacts}/" \
      "${corpus}" >"${run_log}" 2>&1 || status=$?
    cat "${run_log}" >>"${log}"
    local n
    n="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "${run_log}" | grep -o '[0-9]*$' |
      tail -n 1 || true)"
    execs=$((execs + ${n:-0}))
    ((status == 0)) && break
    local artifact summary
    artifact="$(grep -o "Test unit written to .*" "${run_log}" | sed 's/Test unit written to //' |
      tail -n 1 || true)"
    summary="$(grep -m 1 -E '^SUMMARY: |^fuzz: |what\(\): ' "${run_log}" ||
      echo "exit status ${status}")"
    # The same fault with other numbers or names in its message is one kind.
    summary="$(sed -E "s/^ +//; s/ \(BuildId: [0-9a-f]+\)//; s/'[^']*'/'…'/g" <<<"${summary}")"
    crashes=$((crashes + 1))
    kinds["${summary}"]=$((${kinds["${summary}"]:-0} + 1))
    examples["${summary}"]="${examples["${summary}"]:-${artifact:-?}}"
  done
  local elapsed=$(($(date +%s) - started))
  ((elapsed > 0)) || elapsed=1
  # Keep only the inputs that add coverage, so the corpus stays quick to load next time.
  local merged="${corpus}.merged"
  rm -rf "${merged}" && mkdir -p "${merged}"
  if "${build}/fuzz/fuzz_${t}" -merge=1 -timeout=30 "${merged}" "${corpus}" >>"${log}" 2>&1; then
    rm -rf "${corpus}" && mv "${merged}" "${corpus}"
  else
    rm -rf "${merged}"
  fi
  local size
  size="$(find "${corpus}" -type f | wc -l)"
  local line="${t}: $((execs / elapsed)) exec/s, ${execs} executions in ${elapsed} s${capped}"
  report+=("${line}, corpus ${size} inputs, ${crashes} crash(es)")
  local kind
  for kind in "${!kinds[@]}"; do
    report+=("  ${kinds[${kind}]}x ${kind}" "     e.g. ${examples[${kind}]}")
  done
  ((crashes == 0)) || crashed=1
}

for t in "${targets[@]}"; do
  fuzz_target "${t}"
done

echo "=== summary (logs in ${build}/logs/)"
printf '%s\n' "${report[@]}"
exit "${crashed}"
