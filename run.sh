#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quarvel, optionally on DOCUMENT.
# Usage: ./run.sh [DOCUMENT]
set -euo pipefail

# The program runs in its run folder, so a relative DOCUMENT is made absolute first.
document=()
if [ $# -gt 0 ]; then
  document=("$(realpath --canonicalize-missing --no-symlinks -- "$1")")
fi

cd "$(dirname "${BASH_SOURCE[0]}")"

scripts/setup.sh
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)" >/dev/null

cd build/stage
exec ./quarvel "${document[@]}"
