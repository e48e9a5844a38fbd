#!/usr/bin/env bash
# Installs what building and running need, when it is missing, builds, and
# starts Quarvel, optionally on DOCUMENT.
# Usage: ./run.sh [DOCUMENT]
set -euo pipefail

# The program runs in its run folder, so a relative DOCUMENT is made absolute first.
document=()
if [ $# -gt 0 ]; then
  document=("$(realpath --canonicalize-missing --no-symlinks -- "$1")")
fi

cd "$(dirname "${BASH_SOURCE[0]}")"

scripts/setup.sh
# Only the program and its run folder: the tests are ./test.sh's business.
if [ ! -f build/CMakeCache.txt ]; then
  echo "run.sh: configuring the build in build/"
  cmake --preset program >/dev/null
fi
# CMake's own progress lines say how far it is (the first build takes minutes).
echo "run.sh: building Quarvel in build/"
cmake --build --preset program --parallel "$(nproc)"

cd build/stage
exec ./quarvel "${document[@]}"
