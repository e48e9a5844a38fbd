#!/usr/bin/env bash
# Checks what Quarvel installs for the desktop and for Debian: the AppStream
# metadata, the manual page, and each supported Debian release's package,
# built by scripts/package.sh in a clean root of that release (its fields and
# files) and tried in another (installed with its dependencies, started on a
# document, lintian, purged). The package is never installed into this
# machine's own root.
# Usage: package_test.sh CASE
#   with QUARVEL_SOURCE, QUARVEL_BUILD, QUARVEL_VERSION and QUARVEL_FIXTURES
#   set, and for a release's cases QUARVEL_RELEASE and QUARVEL_DEB.
set -euo pipefail

: "${QUARVEL_SOURCE:?}" "${QUARVEL_BUILD:?}" "${QUARVEL_VERSION:?}" "${QUARVEL_FIXTURES:?}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root_script="$QUARVEL_SOURCE/scripts/debian-root.sh"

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

# The release's package, which its package-builds case made; a skip when
# that case could not make it.
package_built() {
  : "${QUARVEL_RELEASE:?}" "${QUARVEL_DEB:?}"
  [ -f "$QUARVEL_DEB" ] || { echo "SKIP: no $QUARVEL_DEB (see package.$QUARVEL_RELEASE.package-builds)"; exit 77; }
}

# Prints the path of the release's root to try packages in, made once per
# machine; exits with 77 (a skip) when its archive cannot be reached.
try_root() {
  local status=0
  "$root_script" make "$QUARVEL_RELEASE" try || status=$?
  [ "$status" -ne 77 ] || { echo "SKIP: no Debian $QUARVEL_RELEASE root: its archive cannot be reached" >&2; exit 77; }
  [ "$status" -eq 0 ] || fail "the $QUARVEL_RELEASE root to try packages in could not be made"
}

# Runs ARGUMENTS... of "debian-root.sh run" in the try root $root; exits
# with 77 (a skip) when the root cannot be used here (this machine may not
# mount, or, inside, the release's archive cannot be reached).
in_try_root() {
  local status=0
  "$root_script" run "$root" "$@" || status=$?
  [ "$status" -ne 77 ] || { echo "SKIP: the Debian $QUARVEL_RELEASE root cannot be used here"; exit 77; }
  return "$status"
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
  # scripts/package.sh makes its roots with debootstrap, which
  # scripts/setup.sh --package installs; what debian/control's
  # Build-Depends name is installed into the root by scripts/debian-root.sh.
  # ./run.sh's scripts/setup.sh installs none of the packaging tools.
  "$QUARVEL_SOURCE/scripts/setup.sh" --package --print >"$scratch/installed" ||
    fail "scripts/setup.sh --package --print failed"
  for package in debootstrap dpkg-dev; do
    grep -qx "$package" "$scratch/installed" || fail "scripts/package.sh does not install $package"
  done
  "$QUARVEL_SOURCE/scripts/setup.sh" --print >"$scratch/run"
  ! grep -qxE 'debootstrap|debhelper|lintian' "$scratch/run" || fail "./run.sh installs packaging tools"
  ;;

package-builds)
  : "${QUARVEL_RELEASE:?}" "${QUARVEL_DEB:?}"
  out=$(dirname "$QUARVEL_DEB")
  rm -rf "$out"
  status=0
  "$QUARVEL_SOURCE/scripts/package.sh" --release "$QUARVEL_RELEASE" "$out" || status=$?
  [ "$status" -ne 77 ] || { echo "SKIP: no Debian $QUARVEL_RELEASE root: its archive cannot be reached"; exit 77; }
  [ "$status" -eq 0 ] || fail "scripts/package.sh --release $QUARVEL_RELEASE failed"
  [ -f "$QUARVEL_DEB" ] || fail "no $QUARVEL_DEB"
  dpkg-deb --info "$QUARVEL_DEB"
  ;;

try-root)
  : "${QUARVEL_RELEASE:?}"
  try_root
  ;;

package-fields-and-files)
  package_built
  number=$("$root_script" number "$QUARVEL_RELEASE")
  field() { dpkg-deb --field "$QUARVEL_DEB" "$1"; }
  [ "$(field Package)" = quarvel ] || fail "Package is $(field Package)"
  [ "$(field Version)" = "$QUARVEL_VERSION+deb${number}u1" ] ||
    fail "Version is $(field Version), expected $QUARVEL_VERSION+deb${number}u1"
  [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is $(field Architecture)"

  # Depends: the libraries the program links, as dpkg-shlibdeps found them
  # in the release's root (the toolkit's library under the name the release
  # gives it), and a headless Java 17 or later, which is loaded at run time
  # and so is named by hand. No build package.
  depends=$(field Depends)
  echo "Depends: $depends"
  tr ',' '\n' <<<"$depends" | sed 's/^ *//' >"$scratch/depends"
  case $QUARVEL_RELEASE in
    bookworm) toolkit=libwxgtk3.2-1 ;;
    trixie) toolkit=libwxgtk3.2-1t64 ;;
  esac
  grep -qE "^${toolkit//./\\.} \(>= [^)]+\)\$" "$scratch/depends" || fail "no versioned $toolkit in Depends"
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
  # The release's own lintian, in a clean root of it.
  package_built
  root=$(try_root)
  changes=$(basename "${QUARVEL_DEB%.deb}.changes")
  in_try_root --bind "$(dirname "$QUARVEL_DEB"):/packages" -- \
    lintian --info --display-info --fail-on error "/packages/$changes" ||
    fail "lintian of $QUARVEL_RELEASE reports errors"
  ;;

installs-shows-a-document-and-purges)
  # As a user of the release would: apt-get installs the package with what
  # it depends on from the release, quarvel shows a document, and purging
  # the package, with what was installed for it, leaves nothing behind.
  package_built
  root=$(try_root)
  in_try_root --bind "$(dirname "$QUARVEL_DEB"):/packages" \
    --bind "$QUARVEL_FIXTURES:/documents" --bind "$QUARVEL_SOURCE/tests/package:/tests" -- \
    bash /tests/try_package.sh "/packages/$(basename "$QUARVEL_DEB")" /documents/hello.docx ||
    fail "the package did not install, run and purge cleanly in $QUARVEL_RELEASE"
  ;;

run-sh-finds-its-packages)
  # What ./run.sh installs, the release has: every package that
  # scripts/setup.sh names for building and running installs there.
  : "${QUARVEL_RELEASE:?}"
  root=$(try_root)
  mapfile -t packages < <("$QUARVEL_SOURCE/scripts/setup.sh" --print)
  in_try_root -- apt-get install --simulate -q "${packages[@]}" >"$scratch/simulated" ||
    { cat "$scratch/simulated"; fail "./run.sh's packages cannot all be installed in $QUARVEL_RELEASE"; }
  grep -E '^Inst (default-jdk-headless|libwxgtk3\.2-dev|cmake) ' "$scratch/simulated"
  ;;

*)
  echo "usage: $0 CASE (see the cases above)" >&2
  exit 2
  ;;
esac
echo "PASS: $1"
