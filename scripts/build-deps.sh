#!/usr/bin/env bash
# Cross-builds libjpeg-turbo from Debian's source package into <build>/deps (idempotent).
# Usage: scripts/build-deps.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(mkdir -p "$1" && cd "$1" && pwd)
deps=$build/deps
prefix=$deps/i686
[ -f "$prefix/lib/cmake/libjpeg-turbo/libjpeg-turboConfig.cmake" ] && exit 0

mkdir -p "$deps"
cd "$deps"
if ! ls -d libjpeg-turbo-*/ >/dev/null 2>&1; then
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  src_list=/etc/apt/sources.list.d/ysl-deb-src.sources
  if [ -f /etc/apt/sources.list.d/debian.sources ] && ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $SUDO tee "$src_list" >/dev/null
    $SUDO apt-get update -q
  elif [ -f /etc/apt/sources.list ] && ! grep -qs '^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/*.list; then
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $SUDO tee /etc/apt/sources.list.d/ysl-deb-src.list >/dev/null
    $SUDO apt-get update -q
  fi
  apt-get source --download-only -q libjpeg-turbo
  dpkg-source -x --skip-patches libjpeg-turbo_*.dsc >/dev/null 2>&1 || dpkg-source -x libjpeg-turbo_*.dsc
fi
src=$(ls -d "$deps"/libjpeg-turbo-*/ | head -n 1)

cmake -S "$src" -B "$deps/build-jpeg" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON \
  -DCMAKE_POLICY_DEFAULT_CMP0091=NEW >"$deps/jpeg-configure.log"
cmake --build "$deps/build-jpeg" >"$deps/jpeg-build.log"
cmake --install "$deps/build-jpeg" >/dev/null
