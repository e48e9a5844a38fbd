#!/usr/bin/env bash
# Runs Quarvel's benchmarks (bench/bench.py) under a virtual display and
# copies the table and the chart into bench/. Installs what it needs beyond
# building and running (python3 with matplotlib, Xlib's headers, a virtual
# display) and builds the benchmarks' own programs, which the default build
# leaves out. Not part of ./test.sh.
#
# Usage: bench/run.sh [--repeats N] [--batches N] [--window-only] [--before COMMIT]
#   --before COMMIT  builds the program as it was at COMMIT too, and measures
#                    it in turn with this one in the window's figures
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

before=
args=()
while [ $# -gt 0 ]; do
  case $1 in
    --before) before=${2:?--before needs a commit}; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done

scripts/setup.sh
scripts/install-packages.sh python3 python3-matplotlib libx11-dev xvfb xauth

[ -f build/CMakeCache.txt ] || cmake --preset program >/dev/null
cmake --build --preset bench --parallel 2 >/dev/null
mkdir -p build/bench/classes
javac -d build/bench/classes -cp build/stage/tika-app-1.4.jar bench/WarmLoop.java

if [ -n "$before" ]; then
  # The earlier program from the commit's own files, built apart, without
  # tests; configured by hand, since an earlier commit's presets may differ.
  commit=$(git rev-parse --short "$before^{commit}")
  source=build/bench/before-source
  if [ "$(cat build/bench/before/stage/COMMIT 2>/dev/null)" != "$commit" ]; then
    rm -rf "$source" build/bench/before && mkdir -p "$source/third_party"
    git archive "$commit" | tar -x -C "$source"
    cp third_party/tika-app-1.4.jar "$source/third_party/"
    cmake -S "$source" -B build/bench/before -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
  fi
  cmake --build build/bench/before --parallel 2 --target quarvel stage >/dev/null
  echo "$commit" >build/bench/before/stage/COMMIT
  args+=(--before "$PWD/build/bench/before/stage")
fi

# The system's python3, which has the system's matplotlib.
xvfb-run -a --server-args="-screen 0 1280x1024x24" /usr/bin/python3 bench/bench.py "${args[@]}"
# The view's answers are measured by bench/view.sh, and kept.
sed -n "/^## The view's answers/,\$p" bench/results.md >build/bench/view-answers.md
cp build/bench/results.md build/bench/results.png bench/ 2>/dev/null || cp build/bench/results.md bench/
if [ -s build/bench/view-answers.md ]; then
  { echo; cat build/bench/view-answers.md; } >>bench/results.md
fi
