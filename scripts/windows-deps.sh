#!/bin/bash
# Builds every library Quillon links, from Debian's own sources, for 64-bit Windows with
# MinGW-w64 into one prefix of static archives: MuPDF (with its third-party set as Debian
# configures it, ICC off), libjpeg-turbo, libzip, libsodium, libcurl (Schannel, HTTP only) and
# Leptonica and Tesseract for text recognition (lector.dll), GoogleTest for the tests. A library
# already built is not built again, so a second run returns at once.
#
#   scripts/windows-deps.sh            # prefix in ${XDG_CACHE_HOME:-~/.cache}/quillon-win
#   QUILLON_WIN_DEPS=/some/dir scripts/windows-deps.sh
#
# The last line printed is the prefix, for -DQUILLON_WIN_PREFIX.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
W=${QUILLON_WIN_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/quillon-win}
T=x86_64-w64-mingw32
PREFIX=$W/prefix
JOBS=${JOBS:-8}
TOOLCHAIN=$ROOT/cmake/toolchain-mingw64.cmake
STAMPS=$W/stamps
mkdir -p "$W" "$STAMPS" "$PREFIX/lib" "$PREFIX/include"
LOG=$W/log
mkdir -p "$LOG"
START=$(date +%s)
BUILT=()

# Host packages, installed only when one is missing. Other apt-get runs may hold the lock. The
# recognition models are the same files on both systems: the Windows build copies Debian's.
NEED=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev nasm cmake
  ninja-build dpkg-dev libmupdf-dev wine64 googletest xvfb autoconf automake libtool libjpeg-turbo-progs
  zip unzip tesseract-ocr-eng tesseract-ocr-chi-sim tesseract-ocr-chi-tra tesseract-ocr-osd)
missing=()
for p in "${NEED[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if ((${#missing[@]})); then
  echo "installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=600 \
    --no-install-recommends "${missing[@]}" >"$LOG/apt-install.log"
fi

# A private deb-src configuration: the machine's own lists stay as they are.
APTDIR=$W/apt
APT="apt-get -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$APTDIR/parts -o Dir::State::Lists=$APTDIR/lists -o DPkg::Lock::Timeout=600"
apt_ready=
apt_source() { # name [version]
  if [[ -z $apt_ready ]]; then
    mkdir -p "$APTDIR/parts" "$APTDIR/lists/partial"
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$APTDIR/parts/src.sources"
    $APT update -qq
    apt_ready=1
  fi
  (cd "$W/src" && $APT source -qq "$@")
}
mkdir -p "$W/src"

step() { # name: true when it still has to be built
  [[ ! -e $STAMPS/$1 ]]
}
done_step() { # name seconds
  echo "$2" >"$STAMPS/$1"
  BUILT+=("$1 ${2}s")
  echo "built $1 in ${2}s"
}

cmake_lib() { # srcdir builddir args...
  local s=$1 b=$2
  shift 2
  cmake -S "$s" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DQUILLON_WIN_PREFIX="$PREFIX" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF "$@" >"$b.log" 2>&1
  ninja -C "$b" -j"$JOBS" install >>"$b.log" 2>&1
}

# The prefix holds static archives only: consumers drop the DLL import declarations (the
# define) and link the private dependencies too.
pc_static() { # pcfile define
  local priv
  priv=$(sed -n 's/^Libs.private: //p' "$1")
  sed -i -e "s|^Cflags: |Cflags: -D$2 |" -e "s|^Libs: \(.*\)|Libs: \1 $priv|" "$1"
}

if step libjpeg-turbo; then
  t=$(date +%s)
  [[ -d $W/src/libjpeg-turbo-2.1.5 ]] || apt_source libjpeg-turbo
  cmake_lib "$W/src/libjpeg-turbo-2.1.5" "$W/build-jpeg" -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON
  done_step libjpeg-turbo $(($(date +%s) - t))
fi

if step mupdf; then
  t=$(date +%s)
  cd "$W/src"
  for p in mupdf freetype harfbuzz openjpeg2 mujs; do
    ls -d "$W"/src/"$p"-[0-9]*/ >/dev/null 2>&1 || apt_source "$p"
  done
  if [[ ! -d jbig2dec-0.19 ]]; then
    if ! apt_source jbig2dec; then # the deb12u1 .dsc may be missing on the mirror
      apt_source jbig2dec=0.19-3
      apt_source --download-only jbig2dec || true
      mkdir -p j12 && tar -C j12 -xf jbig2dec_0.19-3+deb12u1.debian.tar.xz
      for f in j12/debian/patches/CVE-*.patch; do (cd jbig2dec-0.19 && patch -p1 <"../$f"); done
    fi
  fi
  if ! ls -d gumbo-parser-0.*/ >/dev/null 2>&1; then
    if ! apt_source gumbo-parser; then # 0.10.1's tarball may be missing: Debian 13's 0.13.0
      mkdir -p "$APTDIR/parts2" "$APTDIR/lists2/partial"
      sed -e 's/^Types: deb$/Types: deb-src/' -e 's/^Suites: .*/Suites: trixie/' /etc/apt/sources.list.d/debian.sources |
        awk '/^$/{exit} {print}' >"$APTDIR/parts2/t.sources"
      APT2="apt-get -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$APTDIR/parts2 -o Dir::State::Lists=$APTDIR/lists2"
      $APT2 update -qq
      $APT2 source -qq --download-only gumbo-parser || true
      mkdir -p g13 && tar -C g13 -xf gumbo-parser_0.13.0+dfsg.orig.tar.xz && mv g13/gumbo-parser gumbo-parser-0.13.0
    fi
  fi
  M=$W/src/mupdf-1.21.1+ds2
  rm -rf "$M/thirdparty/freetype" "$M/thirdparty/harfbuzz" "$M/thirdparty/openjpeg" "$M/thirdparty/jbig2dec" \
    "$M/thirdparty/mujs" "$M/thirdparty/gumbo-parser"
  cp -a freetype-2.12.1+dfsg "$M/thirdparty/freetype"
  cp -a harfbuzz-6.0.0+dfsg "$M/thirdparty/harfbuzz"
  cp -a openjpeg2-2.5.0 "$M/thirdparty/openjpeg"
  cp -a jbig2dec-0.19 "$M/thirdparty/jbig2dec"
  cp -a mujs-1.3.2 "$M/thirdparty/mujs"
  cp -a "$(ls -d gumbo-parser-0.*/ | head -1)" "$M/thirdparty/gumbo-parser"
  # openjpeg's configured headers are CMake outputs.
  J=$M/thirdparty/openjpeg/src/lib/openjp2
  printf '#define OPJ_HAVE_STDINT_H 1\n#define OPJ_VERSION_MAJOR 2\n#define OPJ_VERSION_MINOR 5\n#define OPJ_VERSION_BUILD 0\n' >"$J/opj_config.h"
  printf '#define OPJ_HAVE_INTTYPES_H 1\n#define OPJ_PACKAGE_VERSION "2.5.0"\n#define OPJ_HAVE_MALLOC_H\n#define OPJ_HAVE__ALIGNED_MALLOC\n' >"$J/opj_config_private.h"
  # jbig2.h's `#define inline` clashes with MinGW's inline C library functions.
  sed -i 's/^#ifndef inline$/#if !defined(inline) \&\& !defined(__cplusplus) \&\& !(defined(__STDC_VERSION__) \&\& __STDC_VERSION__ >= 199901L)/' \
    "$M/thirdparty/jbig2dec/jbig2.h"
  # The +ds tarball has no font files: the same fonts come out of Debian's own libmupdf.a.
  rm -rf "$W/fonts" && mkdir -p "$W/fonts" && cd "$W/fonts"
  ar x /usr/lib/libmupdf.a $(ar t /usr/lib/libmupdf.a | grep -E '\.(cff|otf|ttf|ttc)\.o$')
  for o in *.o; do
    d=$(nm "$o" | sed -nE 's/.* _binary_resources_fonts_([a-z]+)_.*_start$/\1/p')
    mkdir -p "$M/resources/fonts/$d" && objcopy -O binary -j .data "$o" "$M/resources/fonts/$d/${o%.o}"
  done
  cd "$M"
  make -j"$JOBS" OS=mingw64-cross build=release \
    CC=$T-gcc-posix CXX=$T-g++-posix AR=$T-ar LD=$T-ld RANLIB=$T-ranlib WINDRES=$T-windres \
    HAVE_OBJCOPY=yes 'OBJCOPY_CMD=$(MKTGTDIR) ; $(LD) -r -b binary -o $@ $<' \
    HAVE_GLUT=no HAVE_X11=no HAVE_CURL=no HAVE_LIBCRYPTO=no XCFLAGS=-DFZ_ENABLE_ICC=0 \
    USE_SYSTEM_LCMS2=yes SYS_LCMS2_CFLAGS= SYS_LCMS2_LIBS= \
    USE_SYSTEM_ZLIB=yes SYS_ZLIB_CFLAGS= SYS_ZLIB_LIBS=-l:libz.a \
    USE_SYSTEM_LIBJPEG=yes SYS_LIBJPEG_CFLAGS=-I"$PREFIX/include" SYS_LIBJPEG_LIBS="-L$PREFIX/lib -ljpeg" \
    libs >"$LOG/mupdf.log" 2>&1
  B=$M/build/mingw64-cross/release
  cp "$B/libmupdf.a" "$B/libmupdf-third.a" "$PREFIX/lib/"
  rm -rf "$PREFIX/include/mupdf" "$PREFIX/include/freetype2"
  cp -a "$M/include/mupdf" "$PREFIX/include/"
  # folium reads the loaded fonts with FreeType: the headers of the copy inside libmupdf-third.a.
  mkdir -p "$PREFIX/include/freetype2" && cp -a "$M/thirdparty/freetype/include/." "$PREFIX/include/freetype2/"
  done_step mupdf $(($(date +%s) - t))
fi

if step libzip; then
  t=$(date +%s)
  ls -d "$W"/src/libzip-[0-9]*/ >/dev/null 2>&1 || apt_source libzip
  cmake_lib "$(ls -d "$W"/src/libzip-[0-9]*/ | head -1)" "$W/build-libzip" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
    -DENABLE_ZSTD=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF -DZLIB_LIBRARY=/usr/$T/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$T/include -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  pc_static "$PREFIX/lib/pkgconfig/libzip.pc" ZIP_STATIC
  done_step libzip $(($(date +%s) - t))
fi

if step libsodium; then
  t=$(date +%s)
  ls -d "$W"/src/libsodium-[0-9]*/ >/dev/null 2>&1 || apt_source libsodium
  S=$(ls -d "$W"/src/libsodium-[0-9]*/ | head -1)
  rm -rf "$W/build-sodium" && mkdir -p "$W/build-sodium" && cd "$W/build-sodium"
  # The Debian tarball is the git tree: no configure script in it.
  [[ -x $S/configure ]] || (cd "$S" && autoreconf -fi >"$W/build-sodium-autoreconf.log" 2>&1)
  "$S/configure" --host=$T CC=$T-gcc-posix --prefix="$PREFIX" --disable-shared --enable-static \
    --disable-dependency-tracking >"$W/build-sodium.log" 2>&1
  make -j"$JOBS" install >>"$W/build-sodium.log" 2>&1
  pc_static "$PREFIX/lib/pkgconfig/libsodium.pc" SODIUM_STATIC
  done_step libsodium $(($(date +%s) - t))
fi

if step curl; then
  t=$(date +%s)
  ls -d "$W"/src/curl-[0-9]*/ >/dev/null 2>&1 || apt_source curl
  # HTTP(S) only, TLS by Windows itself (Schannel): no OpenSSL to build or ship.
  cmake_lib "$(ls -d "$W"/src/curl-[0-9]*/ | head -1)" "$W/build-curl" -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF \
    -DHTTP_ONLY=ON -DCURL_DISABLE_LDAP=ON -DUSE_LIBIDN2=OFF -DCURL_USE_LIBSSH2=OFF -DUSE_NGHTTP2=OFF \
    -DCURL_ZLIB=ON -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF \
    -DENABLE_UNIX_SOCKETS=OFF -DZLIB_LIBRARY=/usr/$T/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$T/include
  pc_static "$PREFIX/lib/pkgconfig/libcurl.pc" CURL_STATICLIB
  done_step curl $(($(date +%s) - t))
fi

# Leptonica only hands Tesseract the page as a picture in memory: of the image formats it can
# read, the two whose libraries are here already (libjpeg-turbo, zlib); PNG, TIFF, GIF, WebP and
# JPEG 2000 stay out.
if step leptonica; then
  t=$(date +%s)
  ls -d "$W"/src/leptonlib-[0-9]*/ >/dev/null 2>&1 || apt_source leptonlib
  cmake_lib "$(ls -d "$W"/src/leptonlib-[0-9]*/ | head -1)" "$W/build-leptonica" -DSW_BUILD=OFF -DBUILD_PROG=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GIF=ON -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON -DCMAKE_DISABLE_FIND_PACKAGE_TIFF=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON \
    -DJPEG_LIBRARY="$PREFIX/lib/libjpeg.a" -DJPEG_INCLUDE_DIR="$PREFIX/include" \
    -DZLIB_LIBRARY=/usr/$T/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$T/include
  # Its .pc names none of the libraries the archive needs.
  sed -i 's|^Libs: \(.*\)|Libs: \1 -ljpeg -l:libz.a|' "$PREFIX/lib/pkgconfig/lept.pc"
  install -Dm644 "$(ls -d "$W"/src/leptonlib-[0-9]*/ | head -1)/leptonica-license.txt" "$PREFIX/share/licenses/leptonica/leptonica-license.txt"
  done_step leptonica $(($(date +%s) - t))
fi

# Tesseract as lector reads with it: a page in memory, the LSTM engine and the older one for the
# script detection. No training tools, no downloads (curl), no archives of models (libarchive), no
# OpenCL, no debugging window, no OpenMP (pages run in parallel instead). The dot product is built
# for any x86-64, not for this machine's processor (-march=native); the AVX/FMA/SSE forms are
# chosen at run time as on Linux.
if step tesseract; then
  t=$(date +%s)
  ls -d "$W"/src/tesseract-[0-9]*/ >/dev/null 2>&1 || apt_source tesseract
  # Windows' import libraries are found by any case; MinGW's on Linux by their lower-case names.
  sed -i 's/set(LIB_Ws2_32 Ws2_32)/set(LIB_Ws2_32 ws2_32)/' "$(ls -d "$W"/src/tesseract-[0-9]*/ | head -1)/CMakeLists.txt"
  cmake_lib "$(ls -d "$W"/src/tesseract-[0-9]*/ | head -1)" "$W/build-tesseract" -DSW_BUILD=OFF \
    -DLeptonica_DIR="$PREFIX/lib/cmake/leptonica" -DOPENMP_BUILD=OFF -DBUILD_TRAINING_TOOLS=OFF \
    -DBUILD_TESTS=OFF -DDISABLE_ARCHIVE=ON -DDISABLE_CURL=ON -DENABLE_OPENCL=OFF -DGRAPHICS_DISABLED=ON \
    -DINSTALL_CONFIGS=OFF -DCOMPILER_SUPPORTS_MARCH_NATIVE=OFF -DCMAKE_DISABLE_FIND_PACKAGE_TIFF=ON
  sed -i 's|^Libs: \(.*\)|Libs: \1 -lws2_32|' "$PREFIX/lib/pkgconfig/tesseract.pc"
  install -Dm644 "$(ls -d "$W"/src/tesseract-[0-9]*/ | head -1)/LICENSE" "$PREFIX/share/licenses/tesseract/LICENSE"
  done_step tesseract $(($(date +%s) - t))
fi

if step googletest; then
  t=$(date +%s)
  cmake_lib /usr/src/googletest "$W/build-gtest" -Dgtest_disable_pthreads=OFF
  done_step googletest $(($(date +%s) - t))
fi

if ((${#BUILT[@]})); then
  echo "windows-deps: built ${BUILT[*]} in $(($(date +%s) - START))s"
else
  echo "windows-deps: all cached ($(ls "$STAMPS" | tr '\n' ' ')), $(($(date +%s) - START))s"
fi
echo "$PREFIX"
