# What the suites that drive Quarvel.exe under Wine share. Sourced after the
# suite has defined fail(); the program's process id is in $pid.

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
