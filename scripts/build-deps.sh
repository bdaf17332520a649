#!/usr/bin/env bash
# Cross-builds the picture libraries and the QR code encoder from Debian's source packages into
# <build>/deps/<arch>, static, for mingw (idempotent): libjpeg-turbo, and zlib, libspng, libwebp (with its demux
# library) and libqrencode with Debian's patches applied (libwebp's carry its security fixes).
# Usage: scripts/build-deps.sh BUILD_DIR [i686|x86_64]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(mkdir -p "$1" && cd "$1" && pwd)
arch=${2:-i686}
toolchain=$here/cmake/mingw-$arch.cmake
deps=$build/deps
prefix=$deps/$arch
jpeg_done() { [ -f "$prefix/lib/cmake/libjpeg-turbo/libjpeg-turboConfig.cmake" ]; }
zlib_done() { [ -f "$prefix/lib/libz.a" ]; }
spng_done() { [ -f "$prefix/lib/libspng.a" ]; }
webp_done() { [ -f "$prefix/lib/libwebpdemux.a" ]; }
qrencode_done() { [ -f "$prefix/lib/libqrencode.a" ]; }
jpeg_done && zlib_done && spng_done && webp_done && qrencode_done && exit 0

mkdir -p "$deps" "$prefix/lib" "$prefix/include"
cd "$deps"

sources_ready=""
enable_sources() {
  [ -n "$sources_ready" ] && return 0
  sources_ready=1
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  src_list=/etc/apt/sources.list.d/ysl-deb-src.sources
  if [ -f /etc/apt/sources.list.d/debian.sources ] && ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $SUDO tee "$src_list" >/dev/null
    $SUDO apt-get update -q
  elif [ -f /etc/apt/sources.list ] && ! grep -qs '^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/*.list; then
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $SUDO tee /etc/apt/sources.list.d/ysl-deb-src.list >/dev/null
    $SUDO apt-get update -q
  fi
}

# The versions of source package PKG the source lists offer, newest first.
source_versions() {
  local v sorted=() i
  for v in $(apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u); do
    for ((i = ${#sorted[@]}; i > 0; i--)); do
      dpkg --compare-versions "${sorted[i - 1]}" ge "$v" && break
      sorted[i]=${sorted[i - 1]}
    done
    sorted[i]=$v
  done
  printf '%s\n' "${sorted[@]}"
}

# Downloads source package PKG into $deps: the newest version the source lists offer, or the next when a
# mirror lacks it (one without the security pool answers 404). apt's output goes to a log of its own, shown
# only when no version can be fetched.
download_source() {
  local pkg=$1 v missing=()
  local log="$deps/$pkg-source.log"
  enable_sources
  : >"$log"
  for v in $(source_versions "$pkg"); do
    if apt-get source --download-only -q "$pkg=$v" >>"$log" 2>&1; then
      if ((${#missing[@]})); then
        echo "$pkg: source $v (${missing[*]} could not be fetched: $log)"
      else
        echo "$pkg: source $v"
      fi
      return 0
    fi
    missing+=("$v")
  done
  echo "$pkg: no source package could be fetched (${missing[*]:-none in the source lists}):" >&2
  cat "$log" >&2
  return 1
}

# Unpacks source package PKG into $deps/PKG-<version>/ once, Debian's patches applied.
fetch_source() {
  local pkg=$1
  ls -d "$deps/$pkg"-*/ >/dev/null 2>&1 && return 0
  download_source "$pkg"
  # The one whose files all came (a failed fetch may leave a .dsc behind), the newest first.
  local dsc
  for dsc in $(ls -r "$deps/$pkg"_*.dsc); do
    dpkg-source -x "$dsc" >/dev/null 2>&1 && return 0
  done
  return 1
}

if ! jpeg_done; then
  if ! ls -d libjpeg-turbo-*/ >/dev/null 2>&1; then
    download_source libjpeg-turbo
    dpkg-source -x --skip-patches libjpeg-turbo_*.dsc >/dev/null 2>&1 || dpkg-source -x libjpeg-turbo_*.dsc
  fi
  src=$(ls -d "$deps"/libjpeg-turbo-*/ | head -n 1)
  cmake -S "$src" -B "$deps/build-jpeg-$arch" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON \
    -DCMAKE_POLICY_DEFAULT_CMP0091=NEW >"$deps/jpeg-configure-$arch.log"
  cmake --build "$deps/build-jpeg-$arch" >"$deps/jpeg-build-$arch.log"
  cmake --install "$deps/build-jpeg-$arch" >/dev/null
fi

cc=$arch-w64-mingw32-gcc
ar=$arch-w64-mingw32-ar
# zlib and libspng are a handful of C files each: compiled directly, which sidesteps their build systems'
# shared-library defaults on mingw.
if ! zlib_done; then
  fetch_source zlib
  src=$(ls -d "$deps"/zlib-*/ | head -n 1)
  rm -rf "$deps/build-zlib-$arch" && mkdir -p "$deps/build-zlib-$arch"
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
           uncompr zutil; do
    $cc -O2 -c "$src/$f.c" -o "$deps/build-zlib-$arch/$f.o"
  done
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
  rm -f "$prefix/lib/libz.a" && $ar rcs "$prefix/lib/libz.a" "$deps/build-zlib-$arch"/*.o
fi

if ! spng_done; then
  fetch_source libspng
  src=$(ls -d "$deps"/libspng-*/ | head -n 1)
  mkdir -p "$deps/build-spng-$arch"
  $cc -O2 -std=c99 -DSPNG_STATIC -DSPNG_DISABLE_OPT=1 -I"$prefix/include" -c "$src/spng/spng.c" -o "$deps/build-spng-$arch/spng.o"
  cp "$src/spng/spng.h" "$prefix/include/"
  rm -f "$prefix/lib/libspng.a" && $ar rcs "$prefix/lib/libspng.a" "$deps/build-spng-$arch/spng.o"
fi

if ! webp_done; then
  fetch_source libwebp
  src=$(ls -d "$deps"/libwebp-*/ | head -n 1)
  cmake -S "$src" -B "$deps/build-webp-$arch" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DWEBP_USE_THREAD=OFF \
    -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF \
    -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_LIBWEBPMUX=OFF \
    -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF >"$deps/webp-configure-$arch.log"
  cmake --build "$deps/build-webp-$arch" >"$deps/webp-build-$arch.log"
  cmake --install "$deps/build-webp-$arch" >/dev/null
fi

# The upstream tarball alone, checked against the .dsc, for a mirror that has it but not Debian's part: the
# library is then built without Debian's patches, and the output says so.
unpack_orig() {
  local pkg=$1 dsc orig sum
  dsc=$(ls -r "$deps/$pkg"_*.dsc | head -n 1)
  orig=$(ls "$deps/$pkg"_*.orig.tar.* | head -n 1)
  sum=$(sed -n '/^Checksums-Sha256:/,/^[^ ]/p' "$dsc" | awk -v f="$(basename "$orig")" '$3 == f { print $1 }')
  [ -n "$sum" ] && echo "$sum  $orig" | sha256sum -c --quiet - || return 1
  tar -xf "$orig" -C "$deps"
  echo "$pkg: $(basename "$orig") only, its checksum as the .dsc lists it; Debian's patches could not be fetched"
}

# libqrencode's library is nine C files; its config.h is only the version, given here (the native build does
# the same, see CMakeLists.txt).
if ! qrencode_done; then
  fetch_source qrencode 2>/dev/null || unpack_orig qrencode
  src=$(ls -d "$deps"/qrencode-*/ | head -n 1)
  version=$(basename "$src" | sed 's/^qrencode-//')
  IFS=. read -r major minor micro <<<"$version"
  rm -rf "$deps/build-qrencode-$arch" && mkdir -p "$deps/build-qrencode-$arch"
  for f in bitstream mask mmask mqrspec qrencode qrinput qrspec rsecc split; do
    $cc -O2 -std=c99 -DSTATIC_IN_RELEASE=static -DMAJOR_VERSION=$major -DMINOR_VERSION=$minor -DMICRO_VERSION=$micro \
      -DVERSION=\"$version\" -c "$src/$f.c" -o "$deps/build-qrencode-$arch/$f.o"
  done
  cp "$src/qrencode.h" "$prefix/include/"
  rm -f "$prefix/lib/libqrencode.a" && $ar rcs "$prefix/lib/libqrencode.a" "$deps/build-qrencode-$arch"/*.o
fi
