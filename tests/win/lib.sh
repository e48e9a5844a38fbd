# What the suites that drive Quarvel.exe under Wine on the X display share
# (wine_app.sh, wine_java.sh): a scratch folder, failures, the program's
# process and its windows, what its program file declares, and its
# installer's work. Sourced once the suite knows its case, $what, and
# before it starts anything.

scratch=$(mktemp -d)
# The program's process id, and those of helpers the case starts.
pid=
helpers=()
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
  local helper
  for helper in "${helpers[@]}"; do kill "$helper" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

# Failures are collected in a file: some are found in subshells.
fail() { printf '%s\n' "$*" >>"$scratch/failures"; }
expect_eq() { [ "$2" = "$3" ] || fail "$1: expected '$3', got '$2'"; }
expect_has() { grep -qF -- "$3" <<<"$2" || fail "$1: '$3' not in: $2"; }
expect_lacks() { ! grep -qF -- "$3" <<<"$2" || fail "$1: '$3' unexpectedly in: $2"; }

# report: ends the case, failed with what the program wrote if anything
# failed, passed otherwise.
report() {
  if [ -s "$scratch/failures" ]; then
    sed 's/^/FAIL: /' "$scratch/failures" >&2
    echo "--- the program's standard output and error:" >&2
    tr -d '\r' <"$scratch/out" >&2 2>/dev/null || true
    grep -v ':trace:' "$scratch/err" >&2 2>/dev/null || true
    exit 1
  fi
  echo "PASS: $what"
  exit 0
}

# finish [SECONDS]: waits for the program's end (at most SECONDS, 30 unless
# given) and sets $status.
finish() {
  local waited=0 tenths=$((${1:-30} * 10))
  while kill -0 "$pid" 2>/dev/null && ((waited < tenths)); do sleep 0.1; waited=$((waited + 1)); done
  if kill -0 "$pid" 2>/dev/null; then
    fail "the program did not end"
    kill "$pid" 2>/dev/null || true
  fi
  status=0
  wait "$pid" || status=$?
  pid=
}

# title_pattern TITLE: xdotool's pattern for exactly that title.
title_pattern() { printf '^%s$' "$(sed 's/[][\\.*^$()+?{}|]/\\&/g' <<<"$1")"; }

# window TITLE [SECONDS]: the id of the visible window with exactly that
# title, waited for at most SECONDS (90 unless given).
window() {
  local id
  id=$(timeout "${2:-90}" xdotool search --sync --onlyvisible --name "$(title_pattern "$1")" \
    2>/dev/null | head -n1) || true
  [ -n "$id" ] || { fail "no window titled '$1'"; return 1; }
  printf '%s\n' "$id"
}

# gone TITLE: the visible window with that title goes within 10 s.
gone() {
  local waited=0 pattern
  pattern=$(title_pattern "$1")
  while xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1 && ((waited < 100)); do
    sleep 0.1; waited=$((waited + 1))
  done
  ! xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1 || fail "window '$1' still there"
}

# keys WINDOW KEY...: gives WINDOW the focus and types the keys.
keys() {
  local id=$1
  shift
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  sleep 0.3
  local key
  for key in "$@"; do
    xdotool key --clearmodifiers "$key"
    sleep 0.3
  done
}

# click_close_box WINDOW: clicks the close button of the title bar that Wine
# draws for WINDOW (its top right corner).
click_close_box() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove "$((X + WIDTH - 13))" "$((Y + 11))" click 1
}

# project_version BUILD: the project's version, as the Windows build BUILD
# was configured with it.
project_version() { sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"; }

# expect_resources EXE VERSION: the program file's version information and
# manifest, read back from its resources, are what Windows should be told.
expect_resources() {
  local exe=$1 version=$2 actual expected
  actual=$(python3 "$(dirname "${BASH_SOURCE[0]}")/exe_resources.py" "$exe" 2>&1) ||
    { fail "its resources cannot be read: $actual"; return; }
  expected="fixed file version: $version.0
fixed product version: $version.0
file type: application
string CompanyName: The Quarvel developers
string FileDescription: Quarvel, the plain text of documents
string FileVersion: $version
string InternalName: Quarvel
string LegalCopyright: Copyright (C) 2026 The Quarvel developers
string OriginalFilename: Quarvel.exe
string ProductName: Quarvel
string ProductVersion: $version
translation: 0409 04b0
manifest dependency: Microsoft.Windows.Common-Controls 6.0.0.0
manifest dpiAwareness: PerMonitorV2, system
manifest dpiAware: true"
  expect_eq "resources of $(basename "$exe")" "$actual" "$expected"
}

# The installer: Quarvel-<version>-<x64|x86>.msi, installed per machine.
readonly INSTALLED_DIR='C:\Program Files\Quarvel'
readonly OPEN_WITH='HKLM\Software\Classes\Applications\Quarvel.exe'
readonly UNINSTALL='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# The files installed, relative to the installation folder.
readonly INSTALLED_FILES='LICENSE.txt
Quarvel.exe
Quarvel.ico
ja/LC_MESSAGES/Quarvel.mo
tika-app-1.4.jar'
# The document types that "Open with" offers it for.
readonly OPEN_WITH_TYPES='.csv .doc .docm .docx .dot .dotx .eml .epub .htm .html .mbox .msg .odg .odp .ods .odt .pdf .pps .ppsx .ppt .pptm .pptx .rtf .txt .xhtml .xls .xlsm .xlsx'

# The registry view the installer writes into: the 64-bit one, unless a
# suite of a 32-bit prefix sets reg_view=/reg:32.
reg_view=${reg_view:-/reg:64}

# msiexec ARG...: runs Windows Installer without any window and sets
# $msi_status.
msiexec_quietly() {
  msi_status=0
  wine msiexec "$@" /qn >"$scratch/msiexec.out" 2>&1 || msi_status=$?
  wineserver -w
}

# reg_value KEY NAME: the data of a registry value (the key's default when
# NAME is empty), as `reg query` prints it; nothing when it is not there.
reg_value() {
  local query=(/v "$2")
  [ -n "$2" ] || query=(/ve)
  wine reg query "$1" "${query[@]}" "$reg_view" </dev/null 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *[^ ].*  *REG_[A-Z_]*  *//p' | sed 's/^(value not set)$//' | head -n1
}

# installed_files PREFIX: the files under the installation folder, relative
# to it, one a line, sorted.
installed_files() {
  (cd "$1/drive_c/Program Files/Quarvel" 2>/dev/null && find . -type f -printf '%P\n' | LC_ALL=C sort)
}

# start_menu_shortcut PREFIX: the Start menu's shortcut, when there is one:
# for all users, where Windows puts it for an installer per machine, or the
# user's own, where Wine's installer puts it all the same.
start_menu_shortcut() {
  local folder
  for folder in "$1/drive_c/ProgramData" "$1/drive_c/users/$(id -un)/AppData/Roaming"; do
    [ -f "$folder/Microsoft/Windows/Start Menu/Programs/Quarvel.lnk" ] &&
      printf '%s\n' "$folder/Microsoft/Windows/Start Menu/Programs/Quarvel.lnk"
  done
  return 0
}

# expect_shortcut_in_its_folder MSI: the installer's Start menu shortcut
# starts the installed program in the installation folder.
expect_shortcut_in_its_folder() {
  expect_eq "the Start menu shortcut's target and folder" \
    "$(msiinfo export "$1" Shortcut | tr -d '\r' | awk -F'\t' '$1 == "StartMenu" { print $3 "|" $5 "|" $12 }')" \
    'Quarvel|[INSTALLDIR]Quarvel.exe|INSTALLDIR'
}

# uninstall_entries: the keys of Settings, Apps' entries named Quarvel.
uninstall_entries() {
  local key
  wine reg query "$UNINSTALL" "$reg_view" </dev/null 2>/dev/null | tr -d '\r' | grep -i '\\{[0-9A-F-]*}$' |
    while read -r key; do
      [ "$(reg_value "$key" DisplayName)" != Quarvel ] || printf '%s\n' "$key"
    done
}

# expect_installed PREFIX VERSION: what the installer put in place: the
# files, the Start menu shortcut, "Open with", and the uninstall entry.
expect_installed() {
  local prefix=$1 version=$2 type entry
  expect_eq "installed files" "$(installed_files "$prefix")" "$INSTALLED_FILES"
  [ -n "$(start_menu_shortcut "$prefix")" ] || fail "no Start menu shortcut Quarvel.lnk"
  expect_eq "Open with's command" "$(reg_value "$OPEN_WITH\\shell\\open\\command" '')" \
    "\"$INSTALLED_DIR\\Quarvel.exe\" \"%1\""
  expect_eq "Open with's name" "$(reg_value "$OPEN_WITH" FriendlyAppName)" Quarvel
  for type in $OPEN_WITH_TYPES; do
    wine reg query "$OPEN_WITH\\SupportedTypes" /v "$type" "$reg_view" >/dev/null 2>&1 ||
      fail "$type is not among the supported types"
    wine reg query "HKLM\\Software\\Classes\\$type\\OpenWithProgids" /v Quarvel.Document "$reg_view" >/dev/null 2>&1 ||
      fail "$type does not list Quarvel.Document to open with"
    [[ $(reg_value "HKLM\\Software\\Classes\\$type" '') != *Quarvel* ]] ||
      fail "the installer made itself the default program of $type"
  done
  entry=$(uninstall_entries)
  if [ "$(grep -c . <<<"$entry")" != 1 ]; then
    fail "not one uninstall entry named Quarvel but: $entry"
  else
    expect_eq "uninstall entry's version" "$(reg_value "$entry" DisplayVersion)" "$version"
    expect_eq "uninstall entry's publisher" "$(reg_value "$entry" Publisher)" "The Quarvel developers"
    [ -n "$(reg_value "$entry" UninstallString)" ] || fail "the uninstall entry has no UninstallString"
  fi
}
