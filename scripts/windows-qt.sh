#!/bin/bash
# The first step towards the window on Windows: Qt 6.4.2's qtbase (Core, Gui, Widgets, Test and
# the windows platform plugin) cross-built with MinGW-w64 from Debian's source, against the host
# Qt for moc, rcc and uic. The window itself is not built for Windows yet (see README).
#
#   scripts/windows-qt.sh      # into ${XDG_CACHE_HOME:-~/.cache}/quillon-win/qt/prefix
#
# Like the other dependencies it is built once; a second run returns at once.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
W=${QUILLON_WIN_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/quillon-win}
Q=$W/qt
JOBS=${JOBS:-8}
if [[ -e $W/stamps/qtbase ]]; then
  echo "windows-qt: cached"
  echo "$Q/prefix"
  exit 0
fi
# The other dependencies' script makes the private deb-src list.
"$ROOT/scripts/windows-deps.sh" >/dev/null
for p in qt6-base-dev qt6-base-dev-tools; do
  dpkg -s "$p" >/dev/null 2>&1 || DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
    -o DPkg::Lock::Timeout=600 --no-install-recommends "$p" >/dev/null
done
t=$(date +%s)
mkdir -p "$Q"
cd "$Q"
APT="apt-get -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$W/apt/parts -o Dir::State::Lists=$W/apt/lists -o DPkg::Lock::Timeout=600"
[[ -d qt6-base-6.4.2+dfsg ]] || $APT source -qq qt6-base
# The +dfsg tarball has no sqlite and no wintab: no SQL, no tablet events. The windows plugin of
# 6.4.2 does not build with OpenGL off, so desktop OpenGL stays on. Bundled freetype, harfbuzz,
# libpng, libjpeg, pcre2, zlib: Debian has no MinGW builds of them.
cmake -S qt6-base-6.4.2+dfsg -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw64.cmake" \
  -DQUILLON_WIN_PREFIX="$W/prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$Q/prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF -DFEATURE_sql=OFF -DFEATURE_tabletevent=OFF \
  -DFEATURE_zstd=OFF -DFEATURE_dbus=OFF -DFEATURE_network=OFF -DFEATURE_printsupport=OFF \
  -DFEATURE_opengl=ON -DFEATURE_opengl_desktop=ON -DFEATURE_opengl_dynamic=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_freetype=OFF \
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF >"$Q/configure.log" 2>&1
ninja -C build -j"$JOBS" >"$Q/build.log" 2>&1
ninja -C build install >"$Q/install.log" 2>&1
echo $(($(date +%s) - t)) >"$W/stamps/qtbase"
echo "windows-qt: built qtbase in $(($(date +%s) - t))s"
echo "$Q/prefix"
