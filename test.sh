#!/usr/bin/env bash
# Installs what building, running and testing need, when it is missing,
# builds, and runs every test. Without a display the tests get a virtual one
# (Xvfb).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

scripts/setup.sh --test
# The toolkit for the Windows program: built once per machine into a cache
# outside the clone, reused afterwards.
if command -v i686-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null; then
  # Its sources are pinned; should they no longer be served, the Windows
  # program's tests are reported as skipped rather than failing the run.
  scripts/build-win32-toolkit.sh >/dev/null ||
    echo "test.sh: the Windows toolkit could not be built; the Windows program's tests are skipped" >&2
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build build --parallel "$(nproc)"

if [ -n "${DISPLAY:-}" ]; then
  ctest --test-dir build --output-on-failure
else
  # -noreset: between two tests no client may be connected, and a server
  # that resets then refuses the next one for a moment.
  xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -noreset" \
    ctest --test-dir build --output-on-failure
fi
