#!/usr/bin/env bash
# Cross-builds the toolkit for the Windows program: wxMSW (Unicode, static,
# only the parts Quarvel uses) with its image libraries zlib, libpng and
# libjpeg-turbo, from Debian's own sources, with MinGW-w64's compilers of the
# posix thread model, for 32-bit (i686, the default) or 64-bit (x86_64)
# Windows. The result lands in a cache folder outside the clone, named after
# the host, the source versions and the build recipe, so a machine builds each
# once. Prints the toolkit's prefix on standard output.
#
#   scripts/build-win-toolkit.sh [--host i686-w64-mingw32|x86_64-w64-mingw32] [--print-prefix]
#
# --print-prefix only prints where the toolkit is (or would be) and exits
# with status 1 when it has not been built yet.
# QUARVEL_WIN_CACHE overrides the cache root (default /var/cache/quarvel).
set -euo pipefail

# The versions are pinned so the build is reproducible; they are the main
# suites' ones (the security suite's source files are not always served).
WX_VERSION=3.2.2+dfsg-2
ZLIB_VERSION=1:1.2.13.dfsg-1
PNG_VERSION=1.6.39-2+deb12u5
JPEG_VERSION=1:2.1.5-2

HOST=i686-w64-mingw32
print_prefix=false
while [ $# -gt 0 ]; do
  case "$1" in
    --host) HOST=${2:-}; shift 2 ;;
    --host=*) HOST=${1#--host=}; shift ;;
    --print-prefix) print_prefix=true; shift ;;
    *) echo "usage: $0 [--host i686-w64-mingw32|x86_64-w64-mingw32] [--print-prefix]" >&2; exit 2 ;;
  esac
done
case "$HOST" in
  i686-w64-mingw32) CPU=x86 ;;
  x86_64-w64-mingw32) CPU=x86_64 ;;
  *) echo "unknown host: $HOST" >&2; exit 2 ;;
esac
CC_X=$HOST-gcc-posix
CXX_X=$HOST-g++-posix

# Everything the program does not use stays out: the build is several times
# shorter, and nothing the program cannot reach ends up in the executable.
WX_FEATURES=(
  --disable-all-features
  --enable-unicode --enable-threads --enable-intl --enable-fontmap
  --enable-fontenum --enable-log --enable-loggui --enable-file --enable-ffile
  --enable-filesystem --enable-streams --enable-stdpaths --enable-datetime
  --enable-longlong --enable-timer --enable-stopwatch --enable-dynlib
  --enable-dynamicloader --enable-cmdline --enable-sysoptions --enable-regkey
  --enable-textbuf --enable-textfile --enable-geometry --enable-variant
  --enable-wxdib --enable-checkbox --enable-treectrl --enable-radiobtn --enable-choice
  --enable-controls --enable-button --enable-stattext --enable-statline
  --enable-statbmp --enable-textctrl --enable-menus --enable-menubar
  --enable-accel --enable-validators --enable-imaglist --enable-display
  --enable-mousewheel --enable-ownerdrawn --enable-uxtheme --enable-palette
  --enable-ole --enable-dataobj --enable-clipboard --enable-dnd
  --enable-commondlg --enable-aboutdlg --enable-filedlg --enable-msgdlg
  --enable-textdlg
  --enable-image --enable-gif --enable-xpm --enable-ico_cur
  --with-zlib=sys --with-libpng=sys --with-libjpeg=sys
  --without-libtiff --without-expat --without-regex --without-liblzma
  --without-nanosvg --without-libiconv --without-opengl
)
RECIPE=1   # bump when the steps below change in a way the flags do not show

key_material="$WX_VERSION $ZLIB_VERSION $PNG_VERSION $JPEG_VERSION $RECIPE ${WX_FEATURES[*]}"
# The 32-bit toolkit came first and its key has no host in it (so caches made
# before the 64-bit one stay valid); any other host is part of the key.
host_tag=
if [ "$HOST" != i686-w64-mingw32 ]; then
  key_material="$HOST $key_material"
  host_tag="-${HOST%%-*}"
fi
key="wx${WX_VERSION#*:}$host_tag-$(printf '%s' "$key_material" | sha256sum | cut -c1-12)"
cache_root=${QUARVEL_WIN_CACHE:-/var/cache/quarvel}
prefix="$cache_root/win32-toolkit/$key"

if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
if $print_prefix; then
  echo "$prefix"
  exit 1
fi

for tool in "$CC_X" "$CXX_X" "$HOST-windres" apt-get dpkg-source cmake make; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

mkdir -p "$cache_root/win32-toolkit"
work=$(mktemp -d "$cache_root/win32-toolkit/.build-XXXXXX")
# QUARVEL_WIN_KEEP_FAILED=1 leaves a failed build's folder for a look.
trap 'status=$?; if [ "$status" != 0 ] && [ "${QUARVEL_WIN_KEEP_FAILED:-}" = 1 ]; then echo "kept $work" >&2; else rm -rf "$work"; fi' EXIT
stage="$work/prefix"
log="$work/build.log"
mkdir -p "$stage"
started=$(date +%s)
step() { echo "[$(( $(date +%s) - started ))s] $*" >&2; }
run() { "$@" >>"$log" 2>&1 || { tail -n 60 "$log" >&2; echo "failed: $*" >&2; exit 1; }; }

# --- Sources -------------------------------------------------------------
# The machine's apt configuration lists binary packages only. A private copy
# turned into source entries (same URIs, suites and keys) goes with a private
# state and cache directory, so the system's own configuration and package
# lists stay as they are; signature and hash checks stay on.
apt_dir="$work/apt"
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
: >"$apt_dir/none.list"
shopt -s nullglob
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$apt_dir/parts/derived.list"
done
n=0
for f in /etc/apt/sources.list.d/*.sources; do
  n=$((n + 1))
  sed 's/^Types:.*$/Types: deb-src/' "$f" >"$apt_dir/parts/derived-$n.sources"
done
shopt -u nullglob
apt_opts=(
  -o "Dir::Etc::SourceList=$apt_dir/none.list"
  -o "Dir::Etc::SourceParts=$apt_dir/parts"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
)
# apt's sandbox user must reach the download folder.
chmod 755 "$work"
src="$work/src"
mkdir -p "$src"
chown _apt "$src" 2>/dev/null || true

step "fetching sources"
# A source entry that cannot be reached is not fatal as long as the pinned
# packages are found; apt-get source below fails loudly otherwise.
apt-get "${apt_opts[@]}" update >>"$log" 2>&1 || echo "apt-get update reported errors (see below if the sources are missing)" >&2
(cd "$src" && run apt-get "${apt_opts[@]}" source --download-only \
  "wxwidgets3.2=$WX_VERSION" "zlib=$ZLIB_VERSION" \
  "libpng1.6=$PNG_VERSION" "libjpeg-turbo=$JPEG_VERSION")
for dsc in "$src"/*.dsc; do
  (cd "$src" && run dpkg-source -x "$dsc")
done
wx_src=$(echo "$src"/wxwidgets3.2-*/)
zlib_src=$(echo "$src"/zlib-*/)
png_src=$(echo "$src"/libpng1.6-*/)
jpeg_src=$(echo "$src"/libjpeg-turbo-*/)

jobs=${QUARVEL_WIN_JOBS:-2}
cmake_cross=(
  -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=$CPU
  -DCMAKE_C_COMPILER="$CC_X" -DCMAKE_CXX_COMPILER="$CXX_X"
  -DCMAKE_RC_COMPILER="$HOST-windres"
  -DCMAKE_FIND_ROOT_PATH="$stage"
  -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER
  -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY
  -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY
  -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$stage"
  -DBUILD_SHARED_LIBS=OFF
)

# --- zlib ------------------------------------------------------------------
step "zlib"
run cmake -S "$zlib_src" -B "$work/b-zlib" "${cmake_cross[@]}"
run cmake --build "$work/b-zlib" --target zlibstatic -j"$jobs"
install -d "$stage/include" "$stage/lib"
install -m644 "$zlib_src/zlib.h" "$work/b-zlib/zconf.h" "$stage/include/"
install -m644 "$work/b-zlib/libzlibstatic.a" "$stage/lib/libz.a"

# --- libpng ----------------------------------------------------------------
step "libpng"
run cmake -S "$png_src" -B "$work/b-png" "${cmake_cross[@]}" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
  -DZLIB_INCLUDE_DIR="$stage/include" -DZLIB_LIBRARY="$stage/lib/libz.a"
run cmake --build "$work/b-png" -j"$jobs"
run cmake --install "$work/b-png"
# wx looks for -lpng
[ -f "$stage/lib/libpng.a" ] || cp "$stage"/lib/libpng16*.a "$stage/lib/libpng.a"

# --- libjpeg-turbo ---------------------------------------------------------
step "libjpeg-turbo"
run cmake -S "$jpeg_src" -B "$work/b-jpeg" "${cmake_cross[@]}" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
run cmake --build "$work/b-jpeg" --target jpeg-static -j"$jobs"
install -m644 "$jpeg_src/jpeglib.h" "$jpeg_src/jmorecfg.h" "$jpeg_src/jerror.h" \
  "$work/b-jpeg/jconfig.h" "$stage/include/"
install -m644 "$work/b-jpeg/libjpeg.a" "$stage/lib/libjpeg.a"

# --- wxMSW -----------------------------------------------------------------
step "wxWidgets (configure)"
mkdir -p "$work/b-wx"
(cd "$work/b-wx" && run "$wx_src/configure" --host="$HOST" --build="$(gcc -dumpmachine)" \
  --prefix="$stage" --with-msw --disable-shared --disable-tests \
  --disable-debug_info \
  "${WX_FEATURES[@]}" \
  CC="$CC_X" CXX="$CXX_X" WINDRES="$HOST-windres" \
  AR="$HOST-ar" RANLIB="$HOST-ranlib" STRIP="$HOST-strip" \
  CPPFLAGS="-I$stage/include" LDFLAGS="-L$stage/lib")
step "wxWidgets (build)"
(cd "$work/b-wx" && run make -k -j"$jobs")
(cd "$work/b-wx" && run make install)

# The prefix must work from where it finally lies: wx-config knows its prefix.
final_prefix="$prefix"
sed -i "s|$stage|$final_prefix|g" "$stage/bin/wx-config" "$stage"/lib/wx/config/* 2>/dev/null || true
{
  echo "wxwidgets3.2 $WX_VERSION"
  echo "zlib $ZLIB_VERSION"
  echo "libpng1.6 $PNG_VERSION"
  echo "libjpeg-turbo $JPEG_VERSION"
  echo "compiler $($CXX_X --version | head -n1)"
  echo "built in $(( $(date +%s) - started )) s"
} >"$stage/VERSIONS"
touch "$stage/.complete"
# A run beside this one may have finished first; its result is as good.
if [ ! -f "$prefix/.complete" ]; then
  rm -rf "$prefix"
  mv -T "$stage" "$prefix" 2>/dev/null || [ -f "$prefix/.complete" ]
fi
step "done: $prefix"
echo "$prefix"
