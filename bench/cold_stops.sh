#!/usr/bin/env bash
# Stops the first extraction of many fresh engines (one VM each, in a child
# process each) at points spread over 30 to 1,500 ms of the extraction, then
# reads every sample document and counts the runs after which some document
# no longer gave a fresh engine's text. Not part of ./test.sh: each stop
# costs a VM's start and a dozen cold extractions.
#
# usage: bench/cold_stops.sh [BUILD_DIR]     (QUARVEL_COLD_STOPS=N, 200 by default)
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
export QUARVEL_COLD_STOPS=${QUARVEL_COLD_STOPS:-200}
log=$(mktemp /tmp/quarvel-cold-stops-XXXXXX.log)

cd "$build/stage"
"$build/tests/tika_deadline_test" --gtest_filter='TikaColdStop.*' >"$log" 2>&1
grep -E '^run [0-9]+:' "$log"
grep -E '^spoiled runs:' "$log" || { echo "no summary: see $log"; exit 1; }
echo "full log: $log"
