#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (idempotent).
set -euo pipefail

need=(wine wine32:i386 wine64 xvfb xdotool x11-apps g++-mingw-w64-i686 mingw-w64-i686-dev
      binutils-mingw-w64-i686 g++-mingw-w64-x86-64 mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 nasm imagemagick fonts-wqy-microhei fonts-dejavu-core fonts-hanazono fonts-wine locales attr xauth
      cmake ninja-build googletest libjpeg62-turbo-dev libspng-dev zlib1g-dev libwebp-dev python3 python3-vobject clang
      libclang-rt-14-dev dpkg-dev zip unicode-data nodejs zbar-tools)

missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# npm, for ical.js (the end-to-end tests read exports back with it); some machines' Node.js brings its own.
if ! command -v npm >/dev/null; then
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends npm
fi

# Wine takes the ANSI code page from the Unix locale; zh_CN.UTF-8 gives 936.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  $SUDO localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi
