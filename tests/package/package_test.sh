#!/usr/bin/env bash
# Checks what Quarvel installs for the desktop and for Debian: the AppStream
# metadata, the manual page, and the Debian package built by
# scripts/package.sh (its fields, its files, lintian, and a clean removal).
# The package is never installed into this machine's own root.
# Usage: package_test.sh CASE
#   with QUARVEL_SOURCE, QUARVEL_BUILD, QUARVEL_VERSION and QUARVEL_DEB set.
set -euo pipefail

: "${QUARVEL_SOURCE:?}" "${QUARVEL_BUILD:?}" "${QUARVEL_VERSION:?}" "${QUARVEL_DEB:?}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Installs the build with cmake into DESTDIR $1, under the prefix /usr.
cmake_install() {
  DESTDIR="$1" cmake --install "$QUARVEL_BUILD" --prefix /usr >/dev/null
}

# Lists the files and links under $1, relative to it, one a line, sorted.
files_under() {
  (cd "$1" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
}

# Makes $1 an empty root with a dpkg database of its own.
make_dpkg_root() {
  mkdir -p "$1/var/lib/dpkg/info" "$1/var/lib/dpkg/updates" "$1/var/lib/dpkg/triggers"
  touch "$1/var/lib/dpkg/status" "$1/var/lib/dpkg/available"
}

case "${1:-}" in
metainfo-is-valid)
  cmake_install "$scratch/root"
  metainfo=$(ls "$scratch"/root/usr/share/metainfo/*.metainfo.xml)
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"

  # It describes what is installed beside it: the desktop entry it launches,
  # the document types that entry opens, and this version.
  launchable=$(xmllint --xpath 'string(/component/launchable[@type="desktop-id"])' "$metainfo")
  desktop="$scratch/root/usr/share/applications/$launchable"
  [ -f "$desktop" ] || fail "the launchable $launchable is not installed"
  diff <(xmllint --xpath '/component/provides/mediatype/text()' "$metainfo" | LC_ALL=C sort) \
       <(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | sed '/^$/d' | LC_ALL=C sort) ||
    fail "the metainfo's media types differ from the desktop entry's (< metainfo, > entry)"
  release=$(xmllint --xpath 'string(/component/releases/release[1]/@version)' "$metainfo")
  [ "$release" = "$QUARVEL_VERSION" ] || fail "the latest release is $release, the project $QUARVEL_VERSION"
  ;;

man-page-renders)
  cmake_install "$scratch/root"
  page="$scratch/root/usr/share/man/man1/quarvel.1"
  [ -f "$page" ] || fail "no quarvel.1 installed"
  groff -man -Tutf8 -ww -z "$page" 2>"$scratch/groff" || fail "groff failed"
  [ ! -s "$scratch/groff" ] || fail "groff warns: $(cat "$scratch/groff")"
  MANWIDTH=80 man --warnings -l "$page" >"$scratch/page" 2>"$scratch/man" || fail "man -l failed"
  [ ! -s "$scratch/man" ] || fail "man warns: $(cat "$scratch/man")"
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" ENVIRONMENT FILES; do
    grep -qx "$section" "$scratch/page" || fail "no $section section"
  done
  grep -q "quarvel \[DOCUMENT\]" "$scratch/page" || fail "the synopsis is not 'quarvel [DOCUMENT]'"
  # The options, each with its own entry.
  grep -qx OPTIONS "$scratch/page" || fail "no OPTIONS section"
  for option in --help --version --; do
    grep -qE "^ +(-h, )?$option( |\$)" "$scratch/page" || fail "the option $option is not described"
  done
  grep -qE "^ +-h, --help\$" "$scratch/page" || fail "-h is not described with --help"
  # What the program does, each in its words, read across the page's lines.
  flat=$(tr -s ' \n' '  ' <"$scratch/page" | sed 's/‐ //g')
  while IFS='|' read -r what words; do
    [[ $flat == *"$words"* ]] || fail "the page does not say $what ('$words')"
  done <<'EOF_SAYS'
that a longer text is cut, with a line saying so|followed by a line of its own that says the text is cut there
that the text is taken up to 10 million characters|taken up to 10 million characters
the CPU budget|60 seconds of processor time
the cap for waits that burn no CPU|waited 120 seconds for something that needs none
the network's silence|10 seconds of silence
that a failed document leaves the previous one shown|goes on showing the document shown before
what an unknown option does|exits with status 2
that GTK's options are GTK's|--display DISPLAY
EOF_SAYS
  ! grep -q "unreadable" <<<"$flat" || fail "the page calls a long text unreadable"
  grep -qE "^ +2 +An unknown option" "$scratch/page" || fail "EXIT STATUS does not name status 2"
  # The run folder named is the installed one.
  grep -q "/usr/lib/quarvel" "$scratch/page" || fail "the page does not name /usr/lib/quarvel"
  grep -q "Quarvel $QUARVEL_VERSION" "$scratch/page" || fail "the page does not name version $QUARVEL_VERSION"
  ! grep -q "@[A-Z_]*@" "$scratch/page" || fail "a placeholder was left in the page"
  # In the sources, a page with placeholders is named as the template it is,
  # so that nobody reads it with man -l as the page itself.
  for source_page in "$QUARVEL_SOURCE"/resources/*.1; do
    [ -e "$source_page" ] || continue
    ! grep -q "@[A-Z_]*@" "$source_page" || fail "$source_page holds placeholders: it is a template (.1.in)"
  done
  ;;

package-script-installs-its-tools)
  # scripts/package.sh installs, through scripts/setup.sh --package, all
  # that debian/control's Build-Depends name and dpkg-buildpackage itself;
  # ./run.sh's scripts/setup.sh installs none of the packaging tools.
  "$QUARVEL_SOURCE/scripts/setup.sh" --package --print >"$scratch/installed" ||
    fail "scripts/setup.sh --package --print failed"
  sed -n '/^Build-Depends:/,/^[^ ]/p' "$QUARVEL_SOURCE/debian/control" | sed '1s/^Build-Depends://; /^[^ ]/d' |
    tr ',' '\n' | sed 's/([^)]*)//; s/\[[^]]*\]//; s/ //g; /^$/d; s/^debhelper-compat$/debhelper/' >"$scratch/needed"
  echo dpkg-dev >>"$scratch/needed"
  grep -qx debhelper "$scratch/needed" || fail "no debhelper read from debian/control: $(cat "$scratch/needed")"
  while read -r package; do
    grep -qx "$package" "$scratch/installed" || fail "scripts/package.sh does not install $package"
  done <"$scratch/needed"
  "$QUARVEL_SOURCE/scripts/setup.sh" --print >"$scratch/run"
  ! grep -qxE 'debhelper|lintian' "$scratch/run" || fail "./run.sh installs packaging tools"
  ;;

package-builds)
  out=$(dirname "$QUARVEL_DEB")
  rm -rf "$out"
  "$QUARVEL_SOURCE/scripts/package.sh" "$out"
  [ -f "$QUARVEL_DEB" ] || fail "no $QUARVEL_DEB"
  ;;

package-fields-and-files)
  field() { dpkg-deb --field "$QUARVEL_DEB" "$1"; }
  [ "$(field Package)" = quarvel ] || fail "Package is $(field Package)"
  [ "$(field Version)" = "$QUARVEL_VERSION" ] || fail "Version is $(field Version), the project $QUARVEL_VERSION"
  [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is $(field Architecture)"

  # Depends: the libraries the program links, as dpkg-shlibdeps found them
  # (the toolkit's GTK runtime among them), and a headless Java 17 or later,
  # which is loaded at run time and so is named by hand. No build package.
  depends=$(field Depends)
  echo "Depends: $depends"
  tr ',' '\n' <<<"$depends" | sed 's/^ *//' >"$scratch/depends"
  grep -qE '^libwxgtk3\.2-1 \(>= [^)]+\)$' "$scratch/depends" || fail "no versioned libwxgtk3.2-1 in Depends"
  grep -qE '^libc6 \(>= [^)]+\)$' "$scratch/depends" || fail "Depends was not computed from the program's libraries"
  grep -qx 'default-jre-headless (>= 2:1.17) | java17-runtime-headless' "$scratch/depends" ||
    fail "no headless Java 17 runtime in Depends"
  ! grep -qE -- '-dev\b|jdk|maven|cmake|xvfb|wine|mingw' "$scratch/depends" || fail "a build or test package in Depends"

  # The files are those that cmake --install installs under /usr (the manual
  # page compressed, as Debian keeps it), and the package's own documents.
  cmake_install "$scratch/installed"
  dpkg-deb -x "$QUARVEL_DEB" "$scratch/package"
  files_under "$scratch/package" | sed 's/\.gz$//' | grep -v '^usr/share/doc/quarvel/' >"$scratch/package-files"
  files_under "$scratch/installed" >"$scratch/installed-files"
  diff "$scratch/installed-files" "$scratch/package-files" ||
    fail "the package's files differ from cmake --install's (< installed, > package)"
  for doc in copyright changelog.gz; do
    [ -f "$scratch/package/usr/share/doc/quarvel/$doc" ] || fail "no /usr/share/doc/quarvel/$doc"
  done
  [ -f "$scratch/package/usr/share/man/man1/quarvel.1.gz" ] || fail "the manual page is not compressed"
  [ "$(readlink -f "$scratch/package/usr/lib/quarvel/tika-app-1.4.jar")" = \
    "$scratch/package/usr/share/quarvel/tika-app-1.4.jar" ] || fail "the run folder's archive link is broken"
  [ "$(sha256sum <"$scratch/package/usr/share/quarvel/tika-app-1.4.jar" | cut -d' ' -f1)" = \
    "$(cut -d' ' -f1 "$QUARVEL_SOURCE/scripts/tika-app.sha256")" ] || fail "the packaged archive is not the pinned one"
  ;;

lintian)
  changes="${QUARVEL_DEB%.deb}.changes"
  lintian --info --display-info --fail-on error "$changes" | tee "$scratch/lintian" ||
    fail "lintian reports errors"
  ;;

leaves-nothing-after-removal)
  root="$scratch/root"
  make_dpkg_root "$root"
  files_under "$root" | grep -v '^var/lib/dpkg/' >"$scratch/before" || true
  host_before=$(dpkg-query -W -f='${Status}' quarvel 2>/dev/null || true)

  # Dependencies are this machine's, not the scratch root's.
  dpkg --root="$root" --force-depends --install "$QUARVEL_DEB" >/dev/null
  [ -x "$root/usr/bin/quarvel" ] || fail "dpkg --install left no launcher"
  dpkg --root="$root" --status quarvel | grep -qx 'Status: install ok installed' || fail "not installed"

  dpkg --root="$root" --purge quarvel >/dev/null
  files_under "$root" | grep -v '^var/lib/dpkg/' >"$scratch/after" || true
  diff "$scratch/before" "$scratch/after" || fail "files left after removal (> left)"
  [ -z "$(cd "$root" && find . -mindepth 1 -not -path './var*' -print -quit)" ] ||
    fail "directories left after removal: $(cd "$root" && find . -mindepth 1 -not -path './var*')"
  ! ls "$root"/var/lib/dpkg/info/quarvel.* >/dev/null 2>&1 || fail "dpkg still keeps quarvel's file lists"
  ! dpkg --root="$root" --status quarvel 2>/dev/null | grep -q '^Status: install' || fail "dpkg still knows quarvel"
  [ "$(dpkg-query -W -f='${Status}' quarvel 2>/dev/null || true)" = "$host_before" ] ||
    fail "the machine's own package state changed"
  ;;

*)
  echo "usage: $0 CASE (see the cases above)" >&2
  exit 2
  ;;
esac
echo "PASS: $1"
