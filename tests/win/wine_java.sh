#!/usr/bin/env bash
# The 64-bit Windows program, Quarvel.exe, under 64-bit Wine on the X display,
# with a real Java runtime for 64-bit Windows registered where its installer
# would register it, extracting real documents. Driven from outside as a user
# would drive it: keys with xdotool, window titles from X, the view's text
# through the clipboard.
#
#   wine_java.sh PREFIX WIN64-BUILD RUNTIME[:RUNTIME...] up
#                                       make the scratch prefix, with these runtimes
#   wine_java.sh PREFIX WIN64-BUILD RUNTIME CASE    run one case with RUNTIME
#   wine_java.sh PREFIX WIN64-BUILD RUNTIME down    stop Wine, remove PREFIX
#   wine_java.sh cases                              list the cases
#
# WIN64-BUILD is the 64-bit Windows build's directory (the program runs in its
# run folder stage/, or installed from its installer Quarvel-<version>-x64.msi
# there); a RUNTIME is an unpacked runtime for 64-bit Windows
# (scripts/fetch-win-java.sh).
# Needs QUARVEL_STAGE (the Linux run folder), QUARVEL_FIXTURES, EXTRACTTEXT
# (the Linux engine's text of a file, to compare with) and HTTPSERVE.
set -euo pipefail

readonly JRE='HKLM\SOFTWARE\JavaSoft\Java Runtime Environment'
readonly JDK='HKLM\SOFTWARE\JavaSoft\JDK'
# Where each runtime lies in the prefix: the second one's folder has Japanese
# letters in its name, which the registry's path carries through the locale
# conversions of the lookup and of the loading.
readonly RUNTIME_DIR='Java/jre-'
readonly RUNTIME_DIR_JA='ジャバ/実行環境-'

cases=(
  command-line-text command-line-pdf command-line-docx
  open-file-dialog open-url non-ascii-path runtime-in-japanese-folder
  deadline-then-next close-button-destroys-vm close-command
  runtime-under-jdk-key runtime-on-path version-and-manifest
  msi-installs-and-opens-from-another-folder msi-uninstall-leaves-nothing
  msi-replaces-an-older-one
)

if [ "${1:-}" = cases ]; then
  printf '%s\n' "${cases[@]}"
  exit 0
fi

prefix=$1 build=$(realpath "$2") runtime=$3 what=$4
stage=$build/stage

export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installers. The Visual C++ runtime that the VM library
# needs is taken only as the runtime ships it (Wine's own copies are not
# used), as on a Windows machine where it was never installed. iphlpapi.dll
# is the prefix's stand-in, which bridges a gap of Wine 8.0 that Java 21 and
# later fall into (tests/win/iphlpapi_standin.cpp). Wine's menu builder,
# which would copy the installer's shortcut into this machine's own desktop
# menus, does not run.
export WINEDLLOVERRIDES='mscoree,mshtml=;vcruntime140,vcruntime140_1,msvcp140=n;iphlpapi=n,b;winemenubuilder.exe=d'
export LC_ALL=C.UTF-8 LANG=C.UTF-8
# The VM says when it is destroyed: its safepoints' statistics.
export JAVA_TOOL_OPTIONS='-Xlog:safepoint+stats=info:stdout'

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# major RUNTIME: the runtime's major version, as its release file gives it.
major() { sed -n 's/^JAVA_VERSION="\([0-9]*\).*/\1/p' "$1/release"; }
reg64() { wine reg "$@" /reg:64 >/dev/null 2>&1; }
# register DIR: the runtime under C:\DIR is the current one, as its
# installer records it.
register() {
  local windows_dir=${1//\//\\} version
  version=$(major "$runtime")
  reg64 delete 'HKLM\SOFTWARE\JavaSoft' /f || true
  reg64 add "$JRE" /v CurrentVersion /d "$version" /f
  reg64 add "$JRE\\$version" /v RuntimeLib /d "C:\\$windows_dir\\bin\\server\\jvm.dll" /f
}
# register_jdk DIR: the runtime under C:\DIR is recorded only under the JDK
# key, by its home, as a current JDK's installer records it.
register_jdk() {
  local windows_dir=${1//\//\\} version
  version=$(major "$runtime")
  reg64 delete 'HKLM\SOFTWARE\JavaSoft' /f || true
  reg64 add "$JDK" /v CurrentVersion /d "$version" /f
  reg64 add "$JDK\\$version" /v JavaHome /d "C:\\$windows_dir" /f
}

case $what in
  up)
    [ -n "${DISPLAY:-}" ] || { echo "no X display" >&2; exit 1; }
    wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
    started=$SECONDS
    wineboot --init >/dev/null 2>&1
    # No window manager runs on the test display: Wine then draws the frames
    # itself and gives the focus to the window it activates, as Windows does.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    IFS=: read -r -a runtimes <<<"$runtime"
    for one in "${runtimes[@]}"; do
      [ -f "$one/bin/server/jvm.dll" ] || { echo "no runtime in $one" >&2; exit 1; }
      for dir in "$RUNTIME_DIR" "$RUNTIME_DIR_JA"; do
        mkdir -p "$(dirname "$prefix/drive_c/$dir")"
        cp -r "$one" "$prefix/drive_c/$dir$(major "$one")"
      done
    done
    # A Windows machine without the Visual C++ runtime: none in the system's
    # folders either.
    rm -f "$prefix"/drive_c/windows/{system32,syswow64}/{vcruntime140,vcruntime140_1,msvcp140}.dll
    # Wine's own iphlpapi.dll under another name, and the stand-in that
    # forwards to it in its place.
    system32=$prefix/drive_c/windows/system32
    cp "$system32/iphlpapi.dll" "$system32/iphlpwine.dll"
    cp "$build/tests/win/iphlpapi.dll" "$system32/iphlpapi.dll"
    mkdir -p "$prefix/drive_c/docs"
    wineserver -w
    echo "prefix made in $((SECONDS - started)) s"
    exit 0
    ;;
  down)
    wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
    exit 0
    ;;
esac
: "${QUARVEL_STAGE:?}" "${QUARVEL_FIXTURES:?}" "${EXTRACTTEXT:?}" "${HTTPSERVE:?}"
[ -n "${DISPLAY:-}" ] || { echo "no X display" >&2; exit 1; }
installed=$RUNTIME_DIR$(major "$runtime")
installed_ja=$RUNTIME_DIR_JA$(major "$runtime")
register "$installed"

# --- the program ---
# start ARG...: runs Quarvel.exe in its run folder in the background.
start() {
  (cd "$stage" && exec wine Quarvel.exe "$@" >"$scratch/out" 2>"$scratch/err") &
  pid=$!
}
# type_text WINDOW TEXT: types TEXT into the focused control of WINDOW.
type_text() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  sleep 0.3
  xdotool type --delay 40 -- "$2"
  sleep 0.3
}
# view_text WINDOW FILE: the view's whole text, copied through the clipboard.
view_text() {
  : | xclip -selection clipboard
  keys "$1" ctrl+a ctrl+c
  sleep 0.5
  xclip -o -selection clipboard >"$2" 2>/dev/null || true
}
# doc NAME FIXTURE: copies the fixture into the prefix as C:\docs\NAME and
# prints that Windows path.
doc() {
  mkdir -p "$(dirname "$prefix/drive_c/docs/$1")"
  cp "$QUARVEL_FIXTURES/$2" "$prefix/drive_c/docs/$1"
  printf 'C:\\docs\\%s\n' "${1//\//\\}"
}
# expect_document WINDOW TITLE FIXTURE: the window is titled TITLE and its
# view shows exactly what the Linux engine extracts from the fixture. The
# title changes once the text is there; when TITLE is the one it had (an
# Open URL leaves it), the view is read until it holds some text.
expect_document() {
  local id=$1 title=$2 fixture=$3 waited=0
  if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$title" ]; then
    while view_text "$id" "$scratch/shown" && [ ! -s "$scratch/shown" ] && ((waited < 30)); do
      sleep 1; waited=$((waited + 1))
    done
  fi
  while [ "$(xdotool getwindowname "$id" 2>/dev/null)" != "$title" ] && ((waited < 600)); do
    sleep 0.1; waited=$((waited + 1))
  done
  expect_eq "title" "$(xdotool getwindowname "$id" 2>/dev/null)" "$title"
  (cd "$QUARVEL_STAGE" && env -u JAVA_TOOL_OPTIONS "$EXTRACTTEXT" "$QUARVEL_FIXTURES/$fixture") \
    >"$scratch/expected" ||
    fail "the Linux engine gave no text for $fixture"
  [ -s "$scratch/expected" ] || fail "the Linux engine's text of $fixture is empty"
  view_text "$id" "$scratch/shown"
  cmp -s "$scratch/expected" "$scratch/shown" ||
    fail "the view's text differs from the Linux engine's for $fixture: $(diff <(od -c "$scratch/expected") <(od -c "$scratch/shown") | head -n 20)"
}
# close_window WINDOW: closes the main window with its close button; the
# program ends with status 0.
close_window() {
  click_close_box "$1"
  finish 60
  expect_eq "exit status" "$status" 0
}
vm_destroyed() { tr -d '\r' <"$scratch/out" | grep -q 'Maximum sync time'; }
# expect_told SOURCE: standard error names the runtime found through SOURCE.
expect_told() {
  tr -d '\r' <"$scratch/err" | grep -qF "found through $1" ||
    fail "standard error does not say that the runtime was found through $1"
}
# expect_no_message_box: no box of the program's says anything (an error
# about its icon, the missing runtime).
expect_no_message_box() {
  local box
  box=$(xdotool search --onlyvisible --name '(Error|Message|Warning)$' 2>/dev/null | head -n1) || true
  [ -z "$box" ] || fail "a box titled '$(xdotool getwindowname "$box")' is shown"
}
# registry_mentions: every line of the whole registry that names Quarvel or
# its installer's upgrade code (packed, as Windows Installer keeps it).
registry_mentions() {
  wine regedit /E "$(winepath -w "$scratch/registry.reg")" >/dev/null 2>&1
  iconv -f UTF-16 -t UTF-8 "$scratch/registry.reg" | tr -d '\r' |
    grep -iE 'quarvel|EE8CE690CC734F34DB366C465CDA8D50' | LC_ALL=C sort || true
}

case $what in
  command-line-text|command-line-pdf|command-line-docx)
    fixture=hello.${what#command-line-}
    [ "$fixture" = hello.text ] && fixture=hello.txt
    path=$(doc "$fixture" "$fixture")
    start "$path"
    if id=$(window "$path"); then
      expect_document "$id" "$path" "$fixture"
      close_window "$id"
    fi
    ;;
  open-file-dialog)
    path=$(doc hello.pdf hello.pdf)
    start
    if id=$(window Quarvel); then
      keys "$id" alt+f o
      if dialog=$(window 'Select a file'); then
        type_text "$dialog" "$path"
        keys "$dialog" Return
        gone 'Select a file'
      fi
      expect_document "$id" "$path" hello.pdf
      close_window "$id"
    fi
    ;;
  open-url)
    "$HTTPSERVE" "$QUARVEL_FIXTURES/hello.docx" \
      application/vnd.openxmlformats-officedocument.wordprocessingml.document >"$scratch/port" &
    helpers+=($!)
    for _ in $(seq 50); do [ -s "$scratch/port" ] && break; sleep 0.1; done
    url="http://127.0.0.1:$(head -n1 "$scratch/port")/hello.docx"
    start
    if id=$(window Quarvel); then
      keys "$id" alt+f u
      if prompt=$(window URL); then
        keys "$prompt" ctrl+a
        type_text "$prompt" "$url"
        keys "$prompt" Return
        gone URL
      fi
      # Open URL leaves the title as it was.
      expect_document "$id" Quarvel hello.docx
      close_window "$id"
    fi
    ;;
  non-ascii-path)
    path=$(doc 'ノート Élodie/ça déjà vu 日本語.docx' hello.docx)
    start "$path"
    if id=$(window "$path"); then
      expect_document "$id" "$path" hello.docx
      close_window "$id"
    fi
    ;;
  runtime-in-japanese-folder)
    # The VM finds its own files through the system's narrow code page (its
    # own library's path, from GetModuleFileNameA), so a runtime in such a
    # folder runs where that code page has Japanese letters: on a Japanese
    # Windows, as Wine is under a Japanese locale. Elsewhere the VM itself
    # stops ("Failed setting boot class path"), whatever the program does.
    export LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8
    wineserver -k 2>/dev/null || true
    register "$installed_ja"
    path=$(doc hello.txt hello.txt)
    start "$path"
    if id=$(window "$path"); then
      expect_document "$id" "$path" hello.txt
      close_window "$id"
    fi
    register "$installed"
    wineserver -k 2>/dev/null || true
    ;;
  deadline-then-next)
    # Apache Tika reads this for ever: an MPEG audio frame header, cut short,
    # whatever the file's name says. The engine stops it at its deadline.
    { printf '\xff\xfb\x90\x64'; head -c 300 /dev/zero; } >"$prefix/drive_c/docs/never.txt"
    next=$(doc hello.txt hello.txt)
    started=$SECONDS
    start 'C:\docs\never.txt'
    if id=$(window Quarvel); then
      # Keys wait until the window answers again, after the deadline.
      keys "$id" alt+f o
      if dialog=$(window 'Select a file' 300); then
        echo "the window answered again after $((SECONDS - started)) s"
        expect_eq "title after the deadline" "$(xdotool getwindowname "$id")" Quarvel
        type_text "$dialog" "$next"
        keys "$dialog" Return
        gone 'Select a file'
        expect_document "$id" "$next" hello.txt
      fi
      close_window "$id"
    fi
    ;;
  close-button-destroys-vm)
    start
    if id=$(window Quarvel); then
      close_window "$id"
      vm_destroyed || fail "the VM was not destroyed"
    fi
    ;;
  close-command)
    start
    if id=$(window Quarvel); then
      keys "$id" alt+f c
      finish 60
      expect_eq "exit status" "$status" 0
      # File, Close ends the process at once: the VM is not destroyed.
      ! vm_destroyed || fail "the VM was destroyed"
    fi
    ;;
  runtime-under-jdk-key)
    # Java 9 and later: no Java Runtime Environment key, only the JDK's.
    register_jdk "$installed"
    path=$(doc hello.pdf hello.pdf)
    start "$path"
    if id=$(window "$path"); then
      expect_document "$id" "$path" hello.pdf
      close_window "$id"
    fi
    expect_told "HKLM\\SOFTWARE\\JavaSoft\\JDK\\$(major "$runtime") (JavaHome)"
    ;;
  runtime-on-path)
    # No key at all: the runtime's bin folder is on PATH, as an installer
    # that records no key leaves it.
    reg64 delete 'HKLM\SOFTWARE\JavaSoft' /f || true
    export WINEPATH="C:\\${installed//\//\\}\\bin"
    path=$(doc hello.pdf hello.pdf)
    start "$path"
    if id=$(window "$path"); then
      expect_document "$id" "$path" hello.pdf
      close_window "$id"
    fi
    expect_told "java.exe on PATH (C:\\${installed//\//\\}\\bin\\java.exe)"
    ;;
  version-and-manifest)
    expect_resources "$stage/Quarvel.exe" "$(project_version "$build")"
    ;;
  msi-installs-and-opens-from-another-folder)
    # Installed from its installer, then started as "Open with" starts it:
    # the command the installer registered, with a PDF for %1, in the PDF's
    # folder, with a runtime that only the JDK key records.
    version=$(project_version "$build")
    msiexec_quietly /i "$(winepath -w "$build/Quarvel-$version-x64.msi")"
    expect_eq "msiexec's status" "$msi_status" 0
    expect_installed "$prefix" "$version"
    expect_shortcut_in_its_folder "$build/Quarvel-$version-x64.msi"
    register_jdk "$installed"
    path=$(doc hello.pdf hello.pdf)
    command=$(reg_value "$OPEN_WITH\\shell\\open\\command" '')
    expect_eq "Open with's command" "$command" "\"$INSTALLED_DIR\\Quarvel.exe\" \"%1\""
    (cd "$prefix/drive_c/docs" && exec wine "$INSTALLED_DIR\\Quarvel.exe" "$path" \
      >"$scratch/out" 2>"$scratch/err") &
    pid=$!
    if id=$(window "$path"); then
      expect_document "$id" "$path" hello.pdf
      expect_no_message_box
      close_window "$id"
    fi
    msiexec_quietly /x "$(winepath -w "$build/Quarvel-$version-x64.msi")"
    ;;
  msi-uninstall-leaves-nothing)
    version=$(project_version "$build")
    msi=$(winepath -w "$build/Quarvel-$version-x64.msi")
    registry_mentions >"$scratch/before"
    msiexec_quietly /i "$msi"
    expect_eq "msiexec's status on installing" "$msi_status" 0
    expect_installed "$prefix" "$version"
    msiexec_quietly /x "$msi"
    expect_eq "msiexec's status on removing" "$msi_status" 0
    left=$(cd "$prefix/drive_c" && find . -iname '*quarvel*' | LC_ALL=C sort)
    expect_eq "files left" "$left" ""
    registry_mentions >"$scratch/after"
    expect_eq "registry left" "$(diff "$scratch/before" "$scratch/after" || true)" ""
    for type in $OPEN_WITH_TYPES; do
      ! wine reg query "HKLM\\Software\\Classes\\$type\\OpenWithProgids" /v Quarvel.Document /reg:64 \
        >/dev/null 2>&1 || fail "$type still lists Quarvel.Document"
    done
    for key in "$OPEN_WITH" 'HKLM\Software\Classes\Quarvel.Document'; do
      ! wine reg query "$key" /reg:64 >/dev/null 2>&1 || fail "$key is still there"
    done
    expect_eq "uninstall entries left" "$(uninstall_entries)" ""
    ;;
  msi-replaces-an-older-one)
    # An older installer, then this one: one Quarvel is left, this one; the
    # older installer is then refused and changes nothing.
    version=$(project_version "$build")
    msi=$(winepath -w "$build/Quarvel-$version-x64.msi")
    bash "$(dirname "${BASH_SOURCE[0]}")/../../scripts/package-msi.sh" --version 0.9.0 "$stage" "$scratch" \
      >/dev/null 2>"$scratch/package-msi.err" || fail "no older installer: $(cat "$scratch/package-msi.err")"
    older=$(winepath -w "$scratch/Quarvel-0.9.0-x64.msi")
    msiexec_quietly /i "$older"
    expect_eq "msiexec's status on installing 0.9.0" "$msi_status" 0
    msiexec_quietly /i "$msi"
    expect_eq "msiexec's status on installing $version" "$msi_status" 0
    expect_installed "$prefix" "$version"
    msiexec_quietly /i "$older"
    [ "$msi_status" != 0 ] || fail "the older installer ran over the newer one"
    expect_installed "$prefix" "$version"
    msiexec_quietly /x "$msi"
    expect_eq "msiexec's status on removing" "$msi_status" 0
    expect_eq "uninstall entries left" "$(uninstall_entries)" ""
    expect_eq "files left" "$(cd "$prefix/drive_c" && find . -iname '*quarvel*' | LC_ALL=C sort)" ""
    ;;
  *)
    echo "unknown case $what" >&2
    exit 2
    ;;
esac
report
