#!/usr/bin/env bash
# How the program starts, as a user meets it: its options on the command
# line, a URL or a document named like an option as its argument, and its
# windows under a real window manager (openbox), read from the X server:
# where they are, what standard error said, what a prompt holds.
# Usage: startup.sh CASE   with the variables that lib.sh names set.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

cd "$QUARVEL_STAGE"

# Installs the build into a scratch prefix and prints its launcher.
installed_launcher() {
  : "${QUARVEL_BUILD:?}"
  cmake --install "$QUARVEL_BUILD" --prefix "$scratch/prefix" >/dev/null
  echo "$scratch/prefix/bin/quarvel"
}

# Prints the outer frame of window $1 (the window manager's decorations
# included) as "X Y WIDTH HEIGHT".
frame_geometry() {
  local x y width height left right top bottom
  eval "$(xwininfo -id "$1" | sed -n \
    -e 's/^ *Absolute upper-left X: *\(-\?[0-9]*\)/x=\1/p' \
    -e 's/^ *Absolute upper-left Y: *\(-\?[0-9]*\)/y=\1/p' \
    -e 's/^ *Width: *\([0-9]*\)/width=\1/p' \
    -e 's/^ *Height: *\([0-9]*\)/height=\1/p')"
  read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS |
    sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1 \2 \3 \4/p')
  echo $((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))
}

# What a case found wrong, all reported at its end.
problems=()
problem() { problems+=("$*"); }

# Checks that window $2 (named $1 in messages) stands in the middle of the
# screen, within a few pixels, once the window manager has framed it.
expect_centred() {
  local what=$1 window=$2 screen_width screen_height x y width height
  for _ in $(seq 50); do
    xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '=' && break
    sleep 0.1
  done
  sleep 0.5
  read -r screen_width screen_height <<<"$(xwininfo -root | sed -n \
    -e 's/^ *Width: *\([0-9]*\)/\1/p' -e 's/^ *Height: *\([0-9]*\)/\1/p' | tr '\n' ' ')"
  read -r x y width height < <(frame_geometry "$window")
  local dx=$((x + width / 2 - screen_width / 2)) dy=$((y + height / 2 - screen_height / 2))
  ((dx * dx <= 16 && dy * dy <= 16)) ||
    problem "the $what's frame is at $x,$y, ${width}x$height: its middle is $dx,$dy from the screen's"
}

# Fails when the program's standard error holds a complaint of GTK or GLib.
expect_quiet_stderr() {
  ! grep -E 'Gtk-|Gdk-|GLib-|CRITICAL|WARNING' "$scratch/stderr" ||
    problem "the toolkit complained on standard error ($1): $(grep -cE 'Gtk-|Gdk-|GLib-' "$scratch/stderr") lines"
}

case "${1:-}" in
answers-help-and-version)
  # No display and no Java runtime (JAVA_HOME names an empty folder): an
  # answer that needed a window or the VM could not come.
  mkdir "$scratch/no-java"
  launcher=$(installed_launcher)
  usage="Usage: quarvel [DOCUMENT]"
  version="Quarvel 1.4.4 Alpha"
  # program | language | arguments | first line of standard output
  while IFS='|' read -r program language arguments expected; do
    case $program in
    run-folder) command=(./quarvel) ;;
    launcher) command=("$launcher") ;;
    esac
    read -ra words <<<"$arguments"
    status=0
    (env -u DISPLAY JAVA_HOME="$scratch/no-java" LC_ALL="$language" \
      "${command[@]}" "${words[@]}") >"$scratch/stdout" 2>"$scratch/stderr" || status=$?
    what="$program $arguments under $language"
    [ "$status" -eq 0 ] || fail "exit status $status for $what"
    [ "$(head -n 1 "$scratch/stdout")" = "$expected" ] ||
      fail "for $what standard output begins '$(head -n 1 "$scratch/stdout")', expected '$expected'"
    [ ! -s "$scratch/stderr" ] || fail "for $what standard error holds '$(cat "$scratch/stderr")'"
  done <<EOF_CASES
run-folder|C.UTF-8|--help|$usage
run-folder|C.UTF-8|-h|$usage
run-folder|C.UTF-8|--display=:99 -h|$usage
run-folder|C.UTF-8|--version|$version
run-folder|C.UTF-8|missing.pdf --help|$usage
run-folder|C.UTF-8|--version --help|$version
run-folder|ja_JP.UTF-8|--version|Quarvel 1.4.4 アルファ版
run-folder|ja_JP.UTF-8|--help|使い方: quarvel [DOCUMENT]
launcher|C.UTF-8|--help|$usage
launcher|C.UTF-8|-h|$usage
launcher|C.UTF-8|--version|$version
EOF_CASES

  # The usage names the options it takes.
  ./quarvel --help >"$scratch/stdout"
  for option in -h --help --version --; do
    grep -qE "^ +(-h, )?$option[ ,]" "$scratch/stdout" || fail "the usage does not describe $option"
  done
  ;;

refuses-unknown-options)
  # Without a display: the answer must come before the toolkit needs one.
  launcher=$(installed_launcher)
  # program | language | arguments | the option named | the first line of standard error
  while IFS='|' read -r program language arguments option message; do
    case $program in
    run-folder) command=(./quarvel) ;;
    launcher) command=("$launcher") ;;
    esac
    read -ra words <<<"$arguments"
    status=0
    (env -u DISPLAY LC_ALL="$language" "${command[@]}" "${words[@]}") \
      >"$scratch/stdout" 2>"$scratch/stderr" || status=$?
    what="$program $arguments under $language"
    [ "$status" -eq 2 ] || fail "exit status $status for $what, expected 2"
    [ ! -s "$scratch/stdout" ] || fail "for $what standard output holds '$(cat "$scratch/stdout")'"
    [ "$(head -n 1 "$scratch/stderr")" = "$message '$option'" ] ||
      fail "for $what standard error begins '$(head -n 1 "$scratch/stderr")'"
    sed -n 2p "$scratch/stderr" | grep -qE '^(Usage|使い方): quarvel \[DOCUMENT\]$' ||
      fail "for $what the usage does not follow on standard error: '$(cat "$scratch/stderr")'"
  done <<EOF_CASES
run-folder|C.UTF-8|-x|-x|quarvel: unknown option
run-folder|C.UTF-8|--helpx|--helpx|quarvel: unknown option
run-folder|C.UTF-8|-|-|quarvel: unknown option
run-folder|C.UTF-8|report.pdf -v|-v|quarvel: unknown option
run-folder|C.UTF-8|--display :99 -x|-x|quarvel: unknown option
run-folder|C.UTF-8|-x --help|-x|quarvel: unknown option
run-folder|ja_JP.UTF-8|-x|-x|quarvel: 不明なオプション
launcher|C.UTF-8|-x|-x|quarvel: unknown option
EOF_CASES

  # GTK's own options keep working, with their value apart or after "=",
  # and through the launcher, from another folder on a relative path: the
  # window opens on the display that --display names, none being set.
  mkdir "$scratch/documents"
  cp "$QUARVEL_FIXTURES/hello.txt" "$scratch/documents/"
  for route in run-folder-apart run-folder-joined launcher-apart; do
    folder=$QUARVEL_STAGE document=$scratch/documents/hello.txt
    case $route in
    run-folder-apart) command=(./quarvel --display "$DISPLAY") ;;
    run-folder-joined) command=(./quarvel "--display=$DISPLAY") ;;
    launcher-apart) command=("$launcher" --display "$DISPLAY") folder=$scratch/documents document=hello.txt ;;
    esac
    (cd "$folder" && exec env -u DISPLAY "${command[@]}" --name quarvel-test "$document") 2>"$scratch/stderr" &
    pid=$!
    window=$(window_titled "$scratch/documents/hello.txt")
    wait_for_text "$window" "Quarvel plain fixture"
    "$XCLOSE" "$window"
    expect_clean_exit "after its window was closed ($route)"
  done
  ;;

opens-a-document-named-like-an-option)
  # After --, --help is a document's name: from a run folder of its own that
  # holds one, and through the installed launcher from the user's folder.
  mkdir "$scratch/run" "$scratch/documents"
  for file in quarvel tika-app-1.4.jar Quarvel.ico ja; do ln -s "$QUARVEL_STAGE/$file" "$scratch/run/"; done
  printf 'A document named like an option\n' >"$scratch/run/--help"
  printf 'A document named like an option\n' >"$scratch/documents/--help"
  launcher=$(installed_launcher)
  for route in run-folder launcher; do
    case $route in
    run-folder) cd "$scratch/run" && command=(./quarvel) ;;
    launcher) cd "$scratch/documents" && command=("$launcher") ;;
    esac
    "${command[@]}" -- --help >"$scratch/stdout" 2>"$scratch/stderr" &
    pid=$!
    window=$(window_titled "$PWD/--help")
    wait_for_text "$window" "A document named like an option"
    [ ! -s "$scratch/stdout" ] || fail "the $route printed '$(cat "$scratch/stdout")'"
    "$XCLOSE" "$window"
    expect_clean_exit "after its window was closed ($route)"
  done
  ;;

opens-a-url-from-the-command-line)
  "$HTTPSERVE" "$QUARVEL_FIXTURES/hello.html" "text/html; charset=UTF-8" >"$scratch/port" &
  helpers+=($!)
  for _ in $(seq 50); do [ -s "$scratch/port" ] && break; sleep 0.1; done
  url="http://127.0.0.1:$(cat "$scratch/port")/hello.html"
  launcher=$(installed_launcher)
  mkdir "$scratch/documents"
  # As File, Open URL shows a URL: the text, and the title stays.
  for route in run-folder launcher; do
    case $route in
    run-folder) command=(./quarvel) ;;
    launcher) command=("$launcher") && cd "$scratch/documents" ;;
    esac
    "${command[@]}" "$url" 2>"$scratch/stderr" &
    pid=$!
    window=$(window_titled Quarvel)
    wait_for_text "$window" "Quarvel HTML fixture"
    titled Quarvel "$window" || fail "the title changed to '$(xdotool getwindowname "$window")' ($route)"
    "$XCLOSE" "$window"
    expect_clean_exit "after its window was closed ($route)"
  done
  ;;

run-script-says-that-it-builds)
  # ./run.sh in a copy of this checkout without the Tika archive, so that
  # it is fetched again, and whose build/ is this build, which CMake then
  # goes through: its output, no terminal, says what it does, shows CMake's
  # progress lines and holds no escape sequence; then the window opens.
  : "${QUARVEL_BUILD:?}"
  source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  [ "$QUARVEL_BUILD" -ef "$source_dir/build" ] ||
    { echo "SKIP: run.sh builds in $source_dir/build, this build is $QUARVEL_BUILD"; exit 77; }
  mkdir "$scratch/checkout"
  if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$source_dir" ls-files -z | tar -C "$source_dir" --null -T - -cf - | tar -C "$scratch/checkout" -xf -
  else
    tar -C "$source_dir" --exclude=./build --exclude=./third_party -cf - . | tar -C "$scratch/checkout" -xf -
  fi
  [ ! -e "$scratch/checkout/third_party/tika-app-1.4.jar" ] || fail "the copy holds the Tika archive"
  ln -s "$QUARVEL_BUILD" "$scratch/checkout/build"
  "$scratch/checkout/run.sh" "$QUARVEL_FIXTURES/hello.txt" >"$scratch/output" 2>&1 &
  pid=$!
  window=$(window_titled "$QUARVEL_FIXTURES/hello.txt")
  wait_for_text "$window" "Quarvel plain fixture"
  "$XCLOSE" "$window"
  expect_clean_exit "after its window was closed"
  echo "--- run.sh said:"
  cat -A "$scratch/output"
  [ -f "$scratch/checkout/third_party/tika-app-1.4.jar" ] || fail "run.sh did not fetch the Tika archive"
  grep -q '^run.sh: building' "$scratch/output" || fail "run.sh does not say that it builds"
  grep -qE '^\[ *[0-9]+%\] ' "$scratch/output" || fail "run.sh shows no progress line of CMake's"
  ! grep -q $'\e' "$scratch/output" || fail "run.sh wrote escape sequences into output that is no terminal"
  ;;

starts-silently-and-centred-under-a-window-manager)
  start_window_manager
  ./quarvel "$QUARVEL_FIXTURES/hello.txt" 2>"$scratch/stderr" &
  pid=$!
  window=$(window_titled "$QUARVEL_FIXTURES/hello.txt")
  wait_for_text "$window" "Quarvel plain fixture"
  expect_centred "main window" "$window"
  # Its size stays the one it starts with, the frame included.
  read -r _ _ width height < <(frame_geometry "$window")
  [ "$width $height" = "400 300" ] || problem "the main window's frame is ${width}x$height, not 400x300"
  # The first line of the view is the document's first line: the view was
  # laid out whole.
  [ "$(view_text "$window" | head -n 1)" = "Quarvel plain fixture" ] ||
    problem "the view's first line is '$(view_text "$window" | head -n 1)'"

  # The dialogs: each opened from the keyboard, centred, then closed.
  # what | the menu's keys
  while read -r what keys; do
    xdotool windowfocus --sync "$window"
    # shellcheck disable=SC2086
    xdotool key --delay 200 $keys
    dialog=$(dialog_window)
    expect_centred "$what" "$dialog"
    if [ "$what" = url-prompt ]; then
      # What is typed adds to the prompt's "http://".
      xdotool windowfocus --sync "$dialog"
      xdotool type --delay 50 x
      xdotool key ctrl+a ctrl+c
      sleep 0.5
      typed=$(xclip -o -selection clipboard)
      [ "$typed" = "http://x" ] || problem "typing x into the URL prompt gave '$typed', not 'http://x'"
    fi
    xdotool windowfocus --sync "$dialog"
    xdotool key Escape
    for _ in $(seq 50); do find_window is_dialog >/dev/null || break; sleep 0.1; done
  done <<EOF_DIALOGS
about-box alt+h a
url-prompt alt+f u
EOF_DIALOGS

  expect_quiet_stderr "under openbox"
  "$XCLOSE" "$window"
  expect_clean_exit "after its window was closed"
  ((${#problems[@]} == 0)) || fail "$(printf '%s\n' "${problems[@]}")"
  ;;

starts-without-an-opengl-driver)
  # The window draws nothing with OpenGL: the toolkit's start loads no GL
  # driver, which would be most of it.
  ./quarvel "$QUARVEL_FIXTURES/hello.txt" 2>"$scratch/stderr" &
  pid=$!
  window=$(window_titled "$QUARVEL_FIXTURES/hello.txt")
  wait_for_text "$window" "Quarvel plain fixture"
  loaded=$({ grep -oE '[^/]*(libGLX|libEGL|_dri)[^/]*\.so[.0-9]*$' "/proc/$pid/maps" || true; } | sort -u | tr '\n' ' ')
  [ -z "$loaded" ] || fail "the toolkit loaded an OpenGL driver: $loaded"
  "$XCLOSE" "$window"
  expect_clean_exit "after its window was closed"
  ;;

*)
  echo "usage: $0 CASE (see the cases above)" >&2
  exit 2
  ;;
esac
echo "PASS: $1"
