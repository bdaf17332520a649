#!/usr/bin/env bash
# Sets this machine up (idempotent), then cross-builds the program, its skin library and the Wine tests
# into BUILD_DIR/win32; on a machine that runs no 32-bit code, the same again for 64-bit Windows into
# BUILD_DIR/win64, which Wine runs there instead (scripts/wine-tree.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(mkdir -p "$1" && cd "$1" && pwd)
. "$root/scripts/wine-tree.sh"
bash "$root/scripts/install-packages.sh"

cross_build() {  # ARCH TREE
  bash "$root/scripts/build-deps.sh" "$build" "$1"
  cmake -S "$root" -B "$build/$2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$1.cmake" \
    -Dlibjpeg-turbo_DIR="$build/deps/$1/lib/cmake/libjpeg-turbo" \
    -DYSL_SHARED_DIR="$root/../shared" >/dev/null
  cmake --build "$build/$2" -j "$(nproc)"
}
cross_build i686 win32
if ! ysl_runs_32bit; then
  echo "== this machine runs no 32-bit code: a 64-bit build too, for Wine to run"
  cross_build x86_64 win64
fi
