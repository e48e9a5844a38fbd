#!/bin/sh
# Starts Quarvel in its run folder, where it finds its Java archive, window
# icon and catalogs. The document's argument (the first one that is not an
# option, or the one after --) is made absolute first when it is a file's
# path, since the program starts elsewhere; a URL (a scheme followed by
# "://"), the options (the program itself answers those it does not know),
# the values of GTK's own ("--display :1") and every other argument go on
# as they are.
run_dir="$(dirname "$(readlink -f "$0")")/@QUARVEL_RUN_DIR_FROM_BIN@"
options=yes
value=
found=
for argument do
  shift
  if [ -z "$found" ]; then
    if [ -n "$value" ]; then
      value=
    elif [ "$options" = yes ] && [ "$argument" = -- ]; then
      options=
    elif [ "$options" = yes ] && [ "${argument#-}" != "$argument" ]; then
      case $argument in
      --display | --class | --name | --gtk-module) value=yes ;;
      esac
    else
      found=yes
      case $argument in
      "") ;;
      [A-Za-z]*://*)
        scheme=${argument%%://*}
        case $scheme in
        *[!A-Za-z0-9+.-]*) argument=$(realpath --canonicalize-missing --no-symlinks -- "$argument") ;;
        esac
        ;;
      *) argument=$(realpath --canonicalize-missing --no-symlinks -- "$argument") ;;
      esac
    fi
  fi
  set -- "$@" "$argument"
done
cd "$run_dir" || exit 1
exec ./quarvel "$@"
