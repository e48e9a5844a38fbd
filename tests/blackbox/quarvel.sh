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
  # given and saying why, in the user's language, as the engine found it,
  # for a path and a file URL alike; the window stays as it started. Each
  # row: the language, the argument, the line.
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
C.UTF-8|file:///nonexistent/nosuch.pdf|quarvel: file:///nonexistent/nosuch.pdf: no such file
C.UTF-8|file:///|quarvel: file:///: not a regular file
ja_JP.UTF-8|nosuch.pdf|quarvel: nosuch.pdf: そのようなファイルはありません
ROWS
  ;;

quotes-hostile-names-as-files | quotes-hostile-names-as-urls | quotes-hostile-names-as-options)
  # A name that holds what drives a terminal (ESC, CSI, OSC 52 with BEL, a
  # carriage return, a line feed that would forge a second line, a C1 CSI,
  # a right-to-left override) or bytes that are no UTF-8 (Latin-1, stray
  # bytes) is printed with those as escapes of its own bytes, in one line:
  # given as a missing file's path, inside a file URL, or as an option.
  # Each row: the name's bytes, as printf's %b reads them | how the line
  # names them.
  route=${1#quotes-hostile-names-as-}
  while IFS='|' read -r name quoted; do
    name=$(printf '%b_' "$name") && name=${name%_}
    quoted=$(printf '%b_' "$quoted") && quoted=${quoted%_}
    case $route in
    files) argument=$name expected="quarvel: $quoted: no such file" ;;
    urls) argument="file:///nonexistent/$name" expected="quarvel: file:///nonexistent/$quoted: " ;;
    options) argument="-$name" expected="quarvel: unknown option '-$quoted'" ;;
    esac
    if [ "$route" = options ]; then
      status=0
      env -u DISPLAY LANGUAGE= LC_ALL=C.UTF-8 ./quarvel "$argument" 2>"$scratch/stderr" || status=$?
      [ "$status" -eq 2 ] || fail "exit status $status for the option '$quoted'"
      [ "$(head -n 1 "$scratch/stderr")" = "$expected" ] ||
        fail "for the option '$quoted' standard error begins '$(head -n 1 "$scratch/stderr" | od -c | head -n 3)'"
      continue
    fi
    env -C "$scratch" LANGUAGE= LC_ALL=C.UTF-8 "$QUARVEL_STAGE/quarvel" "$argument" 2>"$scratch/stderr" &
    pid=$!
    window=$(window_titled Quarvel)
    eventually grep -q . "$scratch/stderr" || fail "nothing on standard error for '$quoted'"
    sleep 1
    # One line, and only the escapes' plain characters in it.
    [ "$(wc -l <"$scratch/stderr")" = 1 ] || fail "not one line for '$quoted': $(od -c "$scratch/stderr" | head)"
    ! LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$scratch/stderr" ||
      fail "a control character on standard error for '$quoted': $(od -c "$scratch/stderr" | head)"
    line=$(cat "$scratch/stderr")
    case $route in
    files) [ "$line" = "$expected" ] ;;
    urls) [[ $line == "$expected"* ]] ;;
    esac || fail "standard error for '$quoted' holds '$line', not '$expected'"
    titled Quarvel "$window" || fail "the title changed to '$(xdotool getwindowname "$window")'"
    "$XCLOSE" "$window"
    expect_clean_exit "after its window was closed"
  done <<'ROWS'
\033[31mRED \033]0;PWNED\a.pdf|\\033[31mRED \\033]0;PWNED\\a.pdf
doc-\033]52;c;ZWNobyBwd25lZA==\a.pdf|doc-\\033]52;c;ZWNobyBwd25lZA==\\a.pdf
a\rb\nquarvel: forged.pdf|a\\rb\\nquarvel: forged.pdf
c1-\0302\023331m-\0233.pdf|c1-\\302\\23331m-\\233.pdf
evil\0342\0200\0256fdp.exe|evil\\342\\200\\256fdp.exe
caf\0351-missing.pdf|caf\\351-missing.pdf
bad\0377\0376\0300\0257.pdf|bad\\377\\376\\300\\257.pdf
caf\0303\0251 \0346\0227\0245.pdf|caf\0303\0251 \0346\0227\0245.pdf
back\\slash.pdf|back\\\\slash.pdf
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
