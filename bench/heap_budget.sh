#!/usr/bin/env bash
# The VM's heap budget against the largest real documents and a bomb: for
# each budget, a strings-bomb XLSX (2.4 MB, 60 million shared strings of one
# letter) with the resident size while it runs and once it failed, then each
# large document once. Prints "== heap MB" (0: the VM's own default), then
# "large READ MS KB" and "idle T KB" for the bomb (READ 0: it failed), its
# peak resident kB, and per document "NAME: RESULT WALL_MS CPU_MS" with its
# peak resident kB (RESULT -1: the document was lost). Not part of ./test.sh.
#
# usage: bench/heap_budget.sh [BUILD_DIR] [MEGABYTES...]   (512 256 128 0 by default)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
shift || true
budgets=(512 256 128 0)
[ $# -eq 0 ] || budgets=("$@")
cmake --build "$build" --target engine_bench >/dev/null

scratch=$(mktemp -d /tmp/quarvel-heap-budget-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
tools=$here/tests/tools
python3 "$tools/make_xlsx.py" bomb 60000000 "$scratch/bomb.xlsx"
python3 "$tools/make_xlsx.py" strings 1500000 "$scratch/strings.xlsx"
python3 "$tools/make_pdf.py" 2415 "$scratch/pages.pdf"
python3 "$tools/make_long_text.py" lines 10000100 "$scratch/long.txt"

bench=$build/bench/engine_bench
cd "$build/stage"
for heap in "${budgets[@]}"; do
  echo "== heap $heap"
  /usr/bin/time -f "bomb peak %M kB" "$bench" --heap "$heap" idle 15 "$scratch/bomb.xlsx" \
    "$here/tests/fixtures/hello.txt" 2>&1 | grep -E '^(large|idle (1|5|15) |bomb)'
  for doc in strings.xlsx pages.pdf long.txt; do
    printf '%s: ' "$doc"
    /usr/bin/time -f "peak %M kB" "$bench" --heap "$heap" once "$scratch/$doc" 2>&1 | tr '\n' ' '
    echo
  done
done
