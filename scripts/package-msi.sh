#!/usr/bin/env bash
# Builds the Windows installer Quarvel-<version>-<x64|x86>.msi with wixl
# (msitools) from a Windows build's run folder (build/win64/stage or
# build/win32/stage): resources/Quarvel.wxs, with the run folder's catalogs
# added. The version is the project's, in VERSION; x64 or x86
# is the program file's own machine type.
# --version gives the installer another version than the project's, as the
# tests of an upgrade need an older installer.
# Usage: scripts/package-msi.sh [--version MAJOR.MINOR.PATCH] RUN_FOLDER [OUTPUT_DIRECTORY]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
usage="usage: $0 [--version MAJOR.MINOR.PATCH] RUN_FOLDER [OUTPUT_DIRECTORY]"
version=
if [ "${1:-}" = --version ]; then
  version=${2:?$usage}
  shift 2
fi
run=$(realpath "${1:?$usage}")
out=$(realpath "${2:-.}")

command -v wixl >/dev/null || { echo "package-msi: wixl is missing (Debian package wixl)" >&2; exit 1; }
for file in Quarvel.exe Quarvel.ico tika-app-1.4.jar; do
  [ -f "$run/$file" ] || { echo "package-msi: no $file in $run" >&2; exit 1; }
done

[ -n "$version" ] || version=$(<"$here/VERSION")
[[ $version =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] ||
  { echo "package-msi: the version '$version' is not MAJOR.MINOR.PATCH (VERSION)" >&2; exit 1; }
# The installer replaces every version below the next patch level.
next_version=${BASH_REMATCH[1]}.${BASH_REMATCH[2]}.$((BASH_REMATCH[3] + 1))

# The machine field of the program file's PE header: 0x8664 or 0x014c.
machine=$(python3 - "$run/Quarvel.exe" <<'PY'
import struct, sys
with open(sys.argv[1], 'rb') as exe:
    data = exe.read(4096)
pe = struct.unpack_from('<I', data, 0x3c)[0]
print('%04x' % struct.unpack_from('<H', data, pe + 4)[0] if data[pe:pe + 4] == b'PE\0\0' else '')
PY
)
case $machine in
  8664) arch=x64 win64=yes ;;
  014c) arch=x86 win64=no ;;
  *) echo "package-msi: $run/Quarvel.exe is no Windows program for x64 or x86" >&2; exit 1 ;;
esac

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# wixl takes the files' sources relative to the folder it runs in.
mkdir "$scratch/files"
cp "$run/Quarvel.exe" "$run/Quarvel.ico" "$run/tika-app-1.4.jar" "$scratch/files/"
cp "$here/LICENSE" "$scratch/files/LICENSE.txt"
(cd "$run" && find . -path './*/LC_MESSAGES/Quarvel.mo' -printf '%P\n') | LC_ALL=C sort >"$scratch/catalogs"
[ -s "$scratch/catalogs" ] || { echo "package-msi: no catalogs in $run" >&2; exit 1; }
while read -r catalog; do
  mkdir -p "$scratch/files/$(dirname "$catalog")"
  cp "$run/$catalog" "$scratch/files/$catalog"
done <"$scratch/catalogs"
# The catalogs' folders and components, as the component group Catalogs.
heat=(--var var.Files --directory-ref INSTALLDIR --component-group Catalogs -p '')
[ "$win64" = no ] || heat+=(--win64)
wixl-heat "${heat[@]}" <"$scratch/catalogs" >"$scratch/catalogs.wxs"

msi=Quarvel-$version-$arch.msi
(cd "$scratch" && wixl --arch "$arch" -D Version="$version" -D NextVersion="$next_version" -D Win64="$win64" -D Files=files \
  -o "$msi" "$here/resources/Quarvel.wxs" catalogs.wxs)
mkdir -p "$out"
cp "$scratch/$msi" "$out/$msi"
echo "package-msi: $out/$msi"
