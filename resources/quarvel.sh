#!/bin/sh
# Starts Quarvel in its run folder, where it finds its Java archive, window
# icon and catalogs. A document named relative to the caller's directory is
# made absolute first, since the program starts elsewhere.
run_dir="$(dirname "$(readlink -f "$0")")/@QUARVEL_RUN_DIR_FROM_BIN@"
if [ $# -gt 0 ]; then
  document=$(realpath --canonicalize-missing --no-symlinks -- "$1")
  shift
  set -- "$document" "$@"
fi
cd "$run_dir" || exit 1
exec ./quarvel "$@"
