#!/usr/bin/env bash
# Builds and runs the benchmarks under Wine on a virtual display (not part of the tests).
# Usage: scripts/bench.sh            (build tree: ./build, or $YSL_BUILD)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${YSL_BUILD:-$root/build}
bash "$root/scripts/build.sh" "$build"
win32=$build/win32
rm -rf "$build/bench-install" && cp -r "$win32/yanshulu" "$build/bench-install"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  . "$1/scripts/wine-env.sh" "$2"
  ysl_make_prefix
  trap "wineserver -k >/dev/null 2>&1 || true" EXIT
  wineserver -p
  wine cmd /c exit 0 >/dev/null 2>&1
  cd "$2/tests/bench"
  wine bench_startup.exe "$(winepath -w "$3/yanshulu.exe")" "$(winepath -w "$2/tests/bench/bare_window.exe")"
  for b in bench_*.exe; do
    [ "$b" = bench_startup.exe ] || wine "$b"
  done
' bench "$root" "$win32" "$build/bench-install"
