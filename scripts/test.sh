#!/usr/bin/env bash
# Sets up this machine (idempotent), builds everything and runs every test:
# unit and end-to-end tests under Wine on a virtual X display, native tests under sanitizers, short fuzz runs.
# Usage: scripts/test.sh            (build tree: ./build, or $YSL_BUILD)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${YSL_BUILD:-$root/build}
jobs=$(nproc)

bash "$root/scripts/build.sh" "$build"

echo "== native build (sanitizers, fuzz targets)"
CC=clang CXX=clang++ cmake -S "$root" -B "$build/native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DYSL_SHARED_DIR="$root/../shared" >/dev/null
cmake --build "$build/native" -j "$jobs"

status=0
echo "== tests under Wine (unit, end-to-end)"
xvfb-run -a -s "-screen 0 1024x768x24" bash "$root/scripts/wine-tests.sh" "$build/win32" || status=1

echo "== native tests and fuzz runs"
(cd "$build/native" && ctest -j "$jobs" --output-on-failure) || status=1

exit $status
