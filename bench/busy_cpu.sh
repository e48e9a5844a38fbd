#!/usr/bin/env bash
# One cold extraction of a long PDF, with the engine's own deadline, on one
# CPU shared with busy processes: what the deadline makes of a slow or loaded
# machine. Prints the PDF's size, then "RESULT WALL_MS CPU_MS" (RESULT -1: the
# document was lost). Not part of ./test.sh.
#
# usage: bench/busy_cpu.sh [BUILD_DIR] [PAGES (2000)] [BUSY_PROCESSES (8)]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
pages=${2:-2000}
busy=${3:-8}
cmake --build "$build" --target engine_bench >/dev/null

scratch=$(mktemp -d /tmp/quarvel-busy-cpu-XXXXXX)
spinners=()
cleanup() {
  for pid in "${spinners[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

python3 "$here/tests/tools/make_pdf.py" "$pages" "$scratch/long.pdf"
echo "$pages pages, $busy busy processes on CPU 0"
for _ in $(seq "$busy"); do
  taskset -c 0 sh -c 'while :; do :; done' &
  spinners+=($!)
done
cd "$build/stage"
taskset -c 0 "$build/bench/engine_bench" once "$scratch/long.pdf"
