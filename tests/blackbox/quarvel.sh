#!/usr/bin/env bash
# Drives the real program from outside, as a user would: it is started in its
# run folder under X, and looked at with xdotool (windows, titles, keys) and
# the clipboard (the text view's content).
# Usage: quarvel.sh CASE   with the variables that lib.sh names set (and
# QUARVEL_DEB for the package).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

cd "$QUARVEL_STAGE"

case "${1:-}" in
opens-the-command-line-document)
  # A relative path is the user's working directory's; only the first argument counts.
  relative=$(realpath --relative-to=. "$QUARVEL_FIXTURES/hello.pdf")
  ./quarvel "$relative" "$QUARVEL_FIXTURES/hello.txt" 2>"$scratch/stderr" &
  pid=$!
  window=$(window_titled "$(realpath --no-symlinks "$QUARVEL_FIXTURES/hello.pdf")")
  wait_for_text "$window" "Quarvel PDF fixture"
  wait_for_text "$window" "Second page"

  # Closing the window ends the program cleanly.
  "$XCLOSE" "$window"
  expect_clean_exit "after its window was closed"
  ;;

opens-a-command-line-file-whose-name-is-not-utf8)
  # A Latin-1 name: the title shows the stray byte E9 as U+1000E9, as the
  # toolkit decodes file names.
  cp "$QUARVEL_FIXTURES/hello.txt" "$scratch/$(printf 'caf\xe9.txt')"
  ./quarvel "$scratch/$(printf 'caf\xe9.txt')" 2>"$scratch/stderr" &
  pid=$!
  window=$(window_titled "$scratch/$(printf 'caf\xf4\x80\x83\xa9.txt')")
  wait_for_text "$window" "Quarvel plain fixture"
  ;;

tells-why-a-document-cannot-be-shown)
  # One line on standard error per failed document, naming it as it was
  # given and saying why, in the user's language; the window stays as it
  # started. Each row: the language, the argument, the line.
  mkdir "$scratch/afolder"
  while IFS='|' read -r language argument expected; do
    env -C "$scratch" LANGUAGE= LC_ALL="$language" "$QUARVEL_STAGE/quarvel" "$argument" 2>"$scratch/stderr" &
    pid=$!
    window=$(window_titled Quarvel)
    eventually grep -q . "$scratch/stderr" || fail "nothing on standard error for '$argument'"
    sleep 1
    [ "$(cat "$scratch/stderr")" = "$expected" ] ||
      fail "standard error for '$argument' under $language holds '$(cat "$scratch/stderr")', not '$expected'"
    titled Quarvel "$window" || fail "the title changed to '$(xdotool getwindowname "$window")'"
    "$XCLOSE" "$window"
    expect_clean_exit "after its window was closed"
  done <<'ROWS'
C.UTF-8|nosuch.pdf|quarvel: nosuch.pdf: no such file
C.UTF-8|afolder|quarvel: afolder: not a regular file
ja_JP.UTF-8|nosuch.pdf|quarvel: nosuch.pdf: そのようなファイルはありません
ROWS
  ;;

opens-nothing-for-an-empty-argument)
  # Made absolute, an empty path would name the working directory.
  ./quarvel "" 2>"$scratch/stderr" &
  pid=$!
  window=$(window_titled Quarvel)
  # Once the URL prompt answers, start-up is over.
  xdotool windowfocus --sync "$window"
  xdotool key alt+f u
  prompt=$(dialog_window)
  xdotool windowfocus --sync "$prompt"
  xdotool key Escape
  for _ in $(seq 50); do find_window is_dialog >/dev/null || break; sleep 0.1; done
  titled Quarvel "$window" || fail "the title changed to '$(xdotool getwindowname "$window")'"
  [ -z "$(view_text "$window" 2>/dev/null)" ] || fail "the view holds '$(view_text "$window")'"
  ;;

reports-a-missing-runtime | reports-a-runtime-that-cannot-load)
  # No runtime at all; or one whose VM library is no library, which the VM's
  # start on its own thread finds only once it tries to load it.
  mkdir -p "$scratch/java/lib/server"
  if [ "$1" = reports-a-runtime-that-cannot-load ]; then
    echo "not a library" >"$scratch/java/lib/server/libjvm.so"
  fi
  JAVA_HOME="$scratch/java" ./quarvel "$QUARVEL_FIXTURES/hello.txt" 2>"$scratch/stderr" &
  pid=$!
  # GTK leaves a message box with the default caption untitled.
  window=$(dialog_window)
  grep -q "create_vm: NG" "$scratch/stderr" || fail "no create_vm: NG on standard error"
  if [ "$1" = reports-a-runtime-that-cannot-load ]; then
    grep -q "libjvm.so: " "$scratch/stderr" || fail "the library's failure is not named on standard error"
  fi
  # The message box is the only window: the main window is never made.
  ! find_window titled Quarvel >/dev/null || fail "the main window is on the screen"
  xdotool windowfocus --sync "$window"
  xdotool key Return
  expect_clean_exit "after the message"
  ;;

opens-a-url-from-the-keyboard)
  "$HTTPSERVE" "$QUARVEL_FIXTURES/hello.html" "text/html; charset=UTF-8" >"$scratch/port" &
  helpers+=($!)
  for _ in $(seq 50); do [ -s "$scratch/port" ] && break; sleep 0.1; done
  url="http://127.0.0.1:$(cat "$scratch/port")/hello.html"

  ./quarvel "$QUARVEL_FIXTURES/hello.txt" 2>"$scratch/stderr" &
  pid=$!
  window=$(window_titled "$QUARVEL_FIXTURES/hello.txt")
  xdotool windowfocus --sync "$window"
  xdotool key alt+f u
  prompt=$(dialog_window)
  xdotool windowfocus --sync "$prompt"
  xdotool key ctrl+a
  xdotool type --delay 10 "$url"
  xdotool key Return
  wait_for_text "$window" "Quarvel HTML fixture"
  [ "$(xdotool getwindowname "$window")" = "$QUARVEL_FIXTURES/hello.txt" ] || fail "the title changed"
  ;;

opens-a-file-dropped-from-another-program | opens-a-dropped-file-whose-name-is-not-utf8)
  first=$QUARVEL_FIXTURES/hello.odt title=$first
  if [ "$1" = opens-a-dropped-file-whose-name-is-not-utf8 ]; then
    # A Latin-1 name, as from an old archive. The title shows the name as
    # the toolkit decodes it: the stray byte E9 as the character U+1000E9.
    first=$scratch/$(printf 'caf\xe9.odt') title=$scratch/$(printf 'caf\xf4\x80\x83\xa9.odt')
    cp "$QUARVEL_FIXTURES/hello.odt" "$first"
  fi
  "$DRAGSOURCE" "$first" "$QUARVEL_FIXTURES/hello.pdf" >"$scratch/drag" &
  helpers+=($!)
  ./quarvel "$QUARVEL_FIXTURES/hello.txt" 2>"$scratch/stderr" &
  pid=$!
  window=$(window_titled "$QUARVEL_FIXTURES/hello.txt")
  for _ in $(seq 100); do xdotool search --onlyvisible --name '^dragsource$' >/dev/null && break; sleep 0.1; done

  eval "$(xdotool getwindowgeometry --shell "$window")"
  drag_and_drop 100 50 $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  eventually titled "$title" "$window" ||
    fail "the drop did not arrive; the source said: $(tr '\n' ' ' <"$scratch/drag")"
  wait_for_text "$window" "Quarvel ODT fixture"
  ;;

runs-when-installed)
  : "${QUARVEL_BUILD:?}"
  cmake --install "$QUARVEL_BUILD" --prefix "$scratch/prefix" >/dev/null
  desktop-file-validate "$scratch/prefix/share/applications/quarvel.desktop" ||
    fail "the desktop entry is not valid"
  grep -qx "Path=$scratch/prefix/lib/quarvel" "$scratch/prefix/share/applications/quarvel.desktop" ||
    fail "the desktop entry does not start the program in its run folder"

  run_launcher "$scratch/prefix/bin/quarvel" hello.docx "Quarvel DOCX fixture"
  ;;

shows-its-window-while-a-document-hangs)
  : "${CURSORSHAPE:?}"
  # Apache Tika reads this for ever: an MPEG audio frame header, cut short,
  # whatever the file's name says.
  { printf '\xff\xfb\x90\x64'; head -c 300 /dev/zero; } >"$scratch/x.txt"
  started=$SECONDS
  ./quarvel "$scratch/x.txt" 2>"$scratch/stderr" &
  pid=$!

  # The window is on the screen, with its start-up title, while it reads.
  until window=$(find_window titled Quarvel); do
    kill -0 "$pid" 2>/dev/null || fail "the program ended"
    ((SECONDS - started < 15)) || fail "no window titled 'Quarvel' within 15 s of the start"
    sleep 0.2
  done
  # The cursor over the view while it reads, sampled for a few seconds: on a
  # busy machine the extraction may start a moment after the window shows.
  shapes=()
  for _ in $(seq 15); do
    sleep 0.2
    shapes+=("$("$CURSORSHAPE" "$window")")
  done

  # Keys wait until the window answers again, after the engine's deadline:
  # then the URL prompt opens.
  xdotool windowfocus --sync "$window"
  xdotool key alt+f u
  until prompt=$(find_window is_dialog); do
    kill -0 "$pid" 2>/dev/null || fail "the program ended"
    ((SECONDS - started < 240)) || fail "the window did not answer within 240 s of the start"
    sleep 1
  done
  xdotool windowfocus --sync "$prompt"
  xdotool key Escape
  titled Quarvel "$window" || fail "the title changed to '$(xdotool getwindowname "$window")'"

  # The cursor over the view was the busy one: not the one shown now.
  for _ in $(seq 50); do find_window is_dialog >/dev/null || break; sleep 0.1; done
  sleep 0.5
  idle=$("$CURSORSHAPE" "$window")
  busy=
  for shape in "${shapes[@]}"; do [ "$shape" = "$idle" ] || busy=$shape; done
  [ -n "$busy" ] || fail "the cursor over the view was $idle while it read, as it is now"

  "$XCLOSE" "$window"
  expect_clean_exit "after its window was closed"
  ;;

runs-from-the-package)
  # The Debian package, unpacked into a scratch root rather than the
  # machine's own, and started by its launcher from elsewhere.
  : "${QUARVEL_DEB:?}"
  dpkg-deb -x "$QUARVEL_DEB" "$scratch/root"
  run_launcher "$scratch/root/usr/bin/quarvel" hello.pdf "Quarvel PDF fixture"
  ;;

*)
  echo "usage: $0 CASE (see the cases above)" >&2
  exit 2
  ;;
esac
echo "PASS: $1"
