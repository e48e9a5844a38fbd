#!/usr/bin/env bash
# The Windows program, Quarvel.exe, under Wine on the X display, driven from
# outside as a user would drive it: keys with xdotool, window titles and
# sizes from X, and the texts of the dialogs' labels and of the menus from
# Wine's own trace of the windows and menus it makes (channels win, menu).
#
#   wine_app.sh PREFIX WIN32-BUILD up      make the scratch Wine prefix PREFIX
#   wine_app.sh PREFIX WIN32-BUILD CASE    run one case
#   wine_app.sh PREFIX WIN32-BUILD down    stop Wine and remove PREFIX
#   wine_app.sh cases                      list the cases
#
# WIN32-BUILD is the Windows build's directory: the program runs in its run
# folder stage/, and tests/win/ holds the stand-in VM library. No 32-bit
# Windows Java runtime exists here; the stand-in accepts the VM's creation
# and logs what is done to the VM on standard output.
set -euo pipefail

readonly JRE='HKLM\SOFTWARE\JavaSoft\Java Runtime Environment'
readonly JVM='C:\jre\bin\server\jvm.dll'
readonly NO_JRE='Cannot find JRE. Please Install Java Runtime.'
readonly DESCRIPTION='Quarvel 1.4 is Apache Tika™ '"'"'s Wrapper Application.'
# The toolkit shows the copyright's "(C)" as the sign.
readonly COPYRIGHT='Copyright © 2026 The Quarvel developers'

cases=(
  exe-is-static-gui icon-resource character-classes version-and-manifest no-runtime
  window-and-menus about close-command open-file-cancel
  close-window-destroys-vm japanese msi-installs-and-starts
)

if [ "${1:-}" = cases ]; then
  printf '%s\n' "${cases[@]}"
  exit 0
fi

prefix=$1 build=$(realpath "$2") what=$3
stage=$build/stage
exe=$stage/Quarvel.exe

export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all
# No Mono or Gecko installers, and no menu builder, which would copy the
# installer's shortcut into this machine's own desktop menus.
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
export LC_ALL=C.UTF-8 LANG=C.UTF-8

# A 32-bit prefix has the one registry view.
reg_view=/reg:32
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# The engine's temporary folders in the user's temporary directory.
temporary_folders() { (cd "$prefix/drive_c/users/$(id -un)/Temp" 2>/dev/null && ls -d quarvel-vm-* 2>/dev/null) || true; }

case $what in
  up)
    [ -n "${DISPLAY:-}" ] || { echo "no X display" >&2; exit 1; }
    wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
    wineboot --init >/dev/null 2>&1
    # No window manager runs on the test display: Wine then draws the frames
    # itself and gives the focus to the window it activates, as Windows does.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    target="$prefix/drive_c/jre/bin/server"
    mkdir -p "$target"
    cp "$build/tests/win/fakejvm_ok.dll" "$target/jvm.dll"
    wineserver -w
    exit 0
    ;;
  down)
    wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
    exit 0
    ;;
  exe-is-static-gui)
    # It must run on a bare Windows: no MinGW runtime DLL beside it.
    headers=$(i686-w64-mingw32-objdump -p "$exe")
    expect_has "file format" "$headers" "file format pei-i386"
    expect_has "subsystem" "$headers" "(Windows GUI)"
    imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort -u)
    for dll in $imports; do
      case $dll in
        libstdc++*|libgcc*|libwinpthread*|mingwm*|wx*) fail "imports $dll" ;;
      esac
    done
    ;;
  icon-resource)
    # The icon group "QUARVEL" holds every image of resources/Quarvel.ico.
    wrestool -x --type=14 --name=QUARVEL -o "$scratch/from-exe.ico" "$exe" ||
      fail "no icon group QUARVEL"
    sizes() { icotool -l "$1" | sed -E 's/^--icon (--index=[0-9]+ )?//' | sort; }
    expected=$(sizes "$stage/Quarvel.ico")
    [ -n "$expected" ] || fail "Quarvel.ico lists no images"
    if [ -f "$scratch/from-exe.ico" ]; then
      expect_eq "images of QUARVEL" "$(sizes "$scratch/from-exe.ico")" "$expected"
      # The same pictures, not only the same sizes.
      mkdir "$scratch/exe" "$scratch/file"
      icotool -x -o "$scratch/exe" "$scratch/from-exe.ico"
      icotool -x -o "$scratch/file" "$stage/Quarvel.ico"
      pictures() { sha256sum "$1"/* | cut -d' ' -f1 | sort; }
      expect_eq "pictures of QUARVEL" "$(pictures "$scratch/exe")" "$(pictures "$scratch/file")"
    fi
    ;;
  character-classes)
    # What the view's line breaking asks of characters, answered by Windows:
    # the same answers as GLib's under Linux.
    expected='U+0061 mark 0 break 0
U+0020 mark 0 break 1
U+002D mark 0 break 1
U+00A0 mark 0 break 0
U+0301 mark 1 break 0
U+093F mark 1 break 0
U+20DD mark 1 break 0
U+3042 mark 0 break 1
U+30A2 mark 0 break 1
U+4E00 mark 0 break 1
U+0E01 mark 0 break 1
U+200B mark 0 break 1
U+1F600 mark 0 break 0'
    expect_eq "character classes" \
      "$(cd "$scratch" && wine "$build/tests/win/unicodeclass_probe.exe" 2>/dev/null | tr -d '\r')" \
      "$expected"
    ;;
  version-and-manifest)
    expect_resources "$exe" "$(project_version "$build")"
    ;;
  *)
    [ -n "${DISPLAY:-}" ] || { echo "no X display" >&2; exit 1; }
    ;;
esac
case $what in exe-is-static-gui|icon-resource|character-classes|version-and-manifest) report ;; esac

# --- the registry ---
reg_add() { wine reg add "$@" /f /reg:32 >/dev/null 2>&1; }
wine reg delete 'HKLM\SOFTWARE\JavaSoft' /f /reg:32 >/dev/null 2>&1 || true
with_runtime() {
  reg_add "$JRE" /v CurrentVersion /d 1.8
  reg_add "$JRE\\1.8" /v RuntimeLib /d "$JVM"
}

# --- the program ---
# start [ENV=VALUE...]: runs Quarvel.exe in its run folder in the background.
start() {
  (cd "$stage" && exec env WINEDEBUG=trace+win,trace+menu "$@" wine Quarvel.exe \
    >"$scratch/out" 2>"$scratch/err") &
  pid=$!
}
# output: what the program (the stand-in VM) wrote on standard output.
output() { tr -d '\r' <"$scratch/out"; }
# traced PATTERN: the first text quoted in each of Wine's trace lines that
# hold PATTERN, decoded, each ended by a NUL.
traced() {
  python3 - "$1" "$scratch/err" <<'PY'
import re, sys
pattern, path = sys.argv[1], sys.argv[2]
escape = re.compile(r'\\([0-9a-fA-F]{4})|\\(.)')
def decode(m):
    if m.group(1):
        return chr(int(m.group(1), 16))
    return {'n': '\n', 'r': '\r', 't': '\t'}.get(m.group(2), m.group(2))
with open(path, encoding='utf-8', errors='replace') as trace:
    for line in trace:
        if re.search(pattern, line):
            text = re.search(r'L"((?:[^"\\]|\\.)*)"', line)
            if text:
                sys.stdout.write(escape.sub(decode, text.group(1)) + '\0')
PY
}
# box_text: the text of the last message box the program showed: the label
# made just before its OK button.
box_text() {
  traced ':trace:win:WIN_CreateWindowEx L"[^"]*" L"(Static|Button)"' |
    tr '\n\0' '\1\n' | grep -B1 -x 'OK' | tail -n2 | head -n1 | tr '\1' '\n'
}
# menus_of: the labels of the menu items the program made.
menus_of() { traced ':trace:menu:' | tr '\0' '\n' | sort -u; }

main_window_checks() {
  local id=$1
  eval "$(xdotool getwindowgeometry --shell "$id")"
  expect_eq "window size" "${WIDTH}x${HEIGHT}" "400x300"
}

case $what in
  no-runtime)
    start
    if id=$(window Message); then
      expect_eq "message box" "$(box_text)" "$NO_JRE"
      expect_lacks "main window" "$(xdotool search --onlyvisible --name '^Quarvel$' 2>/dev/null || true)" "[0-9]"
      keys "$id" Return
    fi
    finish
    expect_eq "exit status" "$status" 0
    ;;
  window-and-menus)
    with_runtime
    start
    if id=$(window Quarvel); then
      main_window_checks "$id"
      keys "$id" alt+F4
    fi
    finish
    expect_eq "exit status" "$status" 0
    labels=$(menus_of)
    for label in '&File' '&View' '&Help' '&Open File' 'Open &URL' '&Close' '&Metadata' \
        '&Formatted text' '&Plain text' 'Main &content' '&Stractured text' '&About Quarvel'; do
      grep -qxF -- "$label" <<<"$labels" || fail "no menu item '$label' among: $labels"
    done
    ;;
  about)
    with_runtime
    start
    if id=$(window Quarvel); then
      keys "$id" alt+h a
      if box=$(window 'About Quarvel'); then
        expect_eq "About box" "$(box_text)" \
          "$(printf 'Quarvel\nVersion 1.4.4 Alpha\n\n%s\n%s' "$COPYRIGHT" "$DESCRIPTION")"
        keys "$box" Return
        gone 'About Quarvel'
      fi
      keys "$id" alt+F4
    fi
    finish
    expect_eq "exit status" "$status" 0
    ;;
  close-command)
    with_runtime
    start
    if id=$(window Quarvel); then
      keys "$id" alt+f c
    fi
    finish
    expect_eq "exit status" "$status" 0
    out=$(output)
    expect_has "VM creation" "$out" "JNI_CreateJavaVM"
    # File, Close ends the process at once: the VM is not destroyed, but its
    # temporary folder is removed.
    expect_lacks "VM" "$out" "DestroyJavaVM"
    expect_has "VM creation" "$out" "-Djava.io.tmpdir="
    expect_eq "temporary folders left" "$(temporary_folders)" ""
    ;;
  open-file-cancel)
    with_runtime
    start
    if id=$(window Quarvel); then
      keys "$id" alt+f o
      if dialog=$(window 'Select a file'); then
        keys "$dialog" Escape
        gone 'Select a file'
      fi
      expect_eq "title after Cancel" "$(xdotool getwindowname "$id")" Quarvel
      keys "$id" alt+F4
    fi
    finish
    expect_eq "exit status" "$status" 0
    ;;
  close-window-destroys-vm)
    with_runtime
    start
    if id=$(window Quarvel); then
      click_close_box "$id"
    fi
    finish
    expect_eq "exit status" "$status" 0
    expect_eq "what the VM saw" "$(output | grep -E '^(JNI_CreateJavaVM|DestroyJavaVM)')" \
      "$(printf 'JNI_CreateJavaVM version 0x10006 ignoreUnrecognized 0 options 6\nDestroyJavaVM')"
    expect_eq "temporary folders left" "$(temporary_folders)" ""
    ;;
  japanese)
    with_runtime
    start LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
    if id=$(window Quarvel); then
      keys "$id" alt+h a
      if box=$(window 'Quarvel について'); then
        expect_eq "About box" "$(box_text)" \
          "$(printf 'Quarvel\nバージョン 1.4.4 アルファ版\n\n%s\n%s' "$COPYRIGHT" \
             'Quarvel 1.4 は Apache Tika™ のラッパーアプリケーションです。')"
        keys "$box" Return
        gone 'Quarvel について'
      fi
      keys "$id" alt+F4
    fi
    finish
    expect_eq "exit status" "$status" 0
    labels=$(menus_of)
    for label in 'ファイル(&F)' '表示(&V)' 'ヘルプ(&H)' 'ファイルを開く(&O)' 'URL を開く(&U)' '閉じる(&C)' \
        'Quarvel について(&A)'; do
      grep -qxF -- "$label" <<<"$labels" || fail "no menu item '$label' among: $labels"
    done
    ;;
  msi-installs-and-starts)
    # The 32-bit installer, then the installed program started from another
    # folder, with the stand-in runtime, and removed again.
    version=$(project_version "$build")
    msi=$(winepath -w "$build/Quarvel-$version-x86.msi")
    msiexec_quietly /i "$msi"
    expect_eq "msiexec's status on installing" "$msi_status" 0
    expect_installed "$prefix" "$version"
    expect_shortcut_in_its_folder "$build/Quarvel-$version-x86.msi"
    with_runtime
    mkdir -p "$prefix/drive_c/docs"
    (cd "$prefix/drive_c/docs" && exec wine "$INSTALLED_DIR\\Quarvel.exe" >"$scratch/out" 2>"$scratch/err") &
    pid=$!
    if id=$(window Quarvel); then
      main_window_checks "$id"
      sleep 2
      box=$(xdotool search --onlyvisible --name '(Error|Message|Warning)$' 2>/dev/null | head -n1) || true
      [ -z "$box" ] || fail "a box titled '$(xdotool getwindowname "$box")' is shown"
      keys "$id" alt+F4
    fi
    finish
    expect_eq "exit status" "$status" 0
    # The installed program's own archive, whatever folder it was started in.
    expect_has "VM creation" "$(output)" "-Djava.class.path=$INSTALLED_DIR\\tika-app-1.4.jar "
    msiexec_quietly /x "$msi"
    expect_eq "msiexec's status on removing" "$msi_status" 0
    expect_eq "files left" "$(cd "$prefix/drive_c" && find . -iname '*quarvel*' | LC_ALL=C sort)" ""
    ;;
  *)
    echo "unknown case $what" >&2
    exit 2
    ;;
esac

report
