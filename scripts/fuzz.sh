#!/usr/bin/env bash
# Fuzzes the engine's pure helpers (modified UTF-8 codec, file URL
# composition) with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer, for SECONDS (default 300).
#
# First every kept input in tests/fuzz/corpus/ (hand-made edge cases and any
# past finding) is replayed; then the fuzzer runs from those and from its own
# growing corpus in build/fuzz/corpus/. A finding is written to
# build/fuzz/findings/ and ends the run with a non-zero status: fix it, and
# copy the file into tests/fuzz/corpus/ so that it stays fixed.
#
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-300}

# clang with its libFuzzer runtime; only the fuzzer needs them.
scripts/install-packages.sh clang libclang-rt-14-dev cmake make

cmake -S tests/fuzz -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/fuzz --parallel 2 >/dev/null
fuzzer=build/fuzz/helpers_fuzz

kept=tests/fuzz/corpus
echo "fuzz: replaying $(ls "$kept" | wc -l) kept inputs"
"$fuzzer" "$kept"/*

mkdir -p build/fuzz/corpus build/fuzz/findings
echo "fuzz: running for ${seconds}s"
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix=build/fuzz/findings/ -print_final_stats=1 \
  build/fuzz/corpus "$kept"
