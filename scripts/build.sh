#!/usr/bin/env bash
# Sets this machine up (idempotent), then cross-builds the program, its skin library and the Wine tests
# into BUILD_DIR/win32.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(mkdir -p "$1" && cd "$1" && pwd)
bash "$root/scripts/install-packages.sh"
bash "$root/scripts/build-deps.sh" "$build"
cmake -S "$root" -B "$build/win32" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -Dlibjpeg-turbo_DIR="$build/deps/i686/lib/cmake/libjpeg-turbo" \
  -DYSL_SHARED_DIR="$root/../shared" >/dev/null
cmake --build "$build/win32" -j "$(nproc)"
