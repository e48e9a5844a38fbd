#!/usr/bin/env bash
# Installs what building, running and testing need, when it is missing,
# builds, and runs every test. Without a display the tests get a virtual one
# (Xvfb).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

scripts/setup.sh --test
# The toolkits for the Windows programs, 32-bit and 64-bit: each built once
# per machine into a cache outside the clone, reused afterwards. Their
# sources are pinned; should they no longer be served, the Windows programs'
# tests are reported as skipped rather than failing the run.
if command -v i686-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null; then
  scripts/build-win-toolkit.sh >/dev/null ||
    echo "test.sh: the 32-bit Windows toolkit could not be built; the 32-bit Windows program's tests are skipped" >&2
fi
if command -v x86_64-w64-mingw32-g++-posix >/dev/null && [ -x /usr/lib/wine/wine64 ]; then
  scripts/build-win-toolkit.sh --host x86_64-w64-mingw32 >/dev/null ||
    echo "test.sh: the 64-bit Windows toolkit could not be built; the 64-bit Windows program's tests are skipped" >&2
  # The Java runtimes for 64-bit Windows that the 64-bit program's tests run,
  # pinned too and likewise skipped when they can no longer be fetched.
  for version in $(scripts/fetch-win-java.sh --list); do
    scripts/fetch-win-java.sh "$version" >/dev/null ||
      echo "test.sh: Java $version for 64-bit Windows could not be fetched; the 64-bit Windows program's tests with it are skipped" >&2
  done
fi
# The configure, build and test lines are CMakePresets.json's.
cmake --preset default >/dev/null
cmake --build --preset default --parallel "$(nproc)"

if [ -n "${DISPLAY:-}" ]; then
  ctest --preset default
else
  # -noreset: between two tests no client may be connected, and a server
  # that resets then refuses the next one for a moment.
  xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -noreset" \
    ctest --preset default
fi
