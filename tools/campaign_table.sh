#!/usr/bin/env bash
# Regenerates docs/campaign.md, the campaign's figures table: what each level holds and how many
# of the campaign solver's aim choices win each of its stages (tests/app/campaign_test.cpp says
# how they are tried), with a difficulty score and curve. About a minute of CPU.
#
#   tools/campaign_table.sh [OUT_FILE]        (default docs/campaign.md)
#
# The test CampaignTable.ShippedTableMatchesTheLevels fails while docs/campaign.md differs from
# what this writes; run it again after editing a level.
#
# While tuning a few levels, CURVESHOT_CAMPAIGN_ONLY=10,11 (1-based level numbers) plays only
# those and writes just their rows (never compared with docs/campaign.md); give OUT_FILE
# somewhere else then, e.g. CURVESHOT_CAMPAIGN_ONLY=10,11 tools/campaign_table.sh /tmp/t.md.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "${root}"
out="$(realpath -m "${1:-docs/campaign.md}")"
log="$(mktemp)"
trap 'rm -f "${log}"' EXIT
scripts/install-deps.sh
# CURVESHOT_BUILD=DIR uses a build folder of your own (configured already) instead of the preset's.
build="${CURVESHOT_BUILD:-build/release}"
[[ -n "${CURVESHOT_BUILD:-}" ]] || cmake --preset release >/dev/null
cmake --build "${build}" --target app_tests

CURVESHOT_LOG_QUIET=1 SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen \
  CURVESHOT_CAMPAIGN_TABLE="${out}" "${build}/tests/app_tests" \
  --gtest_filter='CampaignTable.ShippedTableMatchesTheLevels' >"${log}" ||
  { cat "${log}" >&2; echo "campaign_table.sh: the table was not written" >&2; exit 1; }
echo "${out}"
