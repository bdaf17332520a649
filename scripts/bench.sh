#!/usr/bin/env bash
# Builds and runs the benchmarks under Wine on a virtual display (not part of the tests).
# Usage: scripts/bench.sh            (build tree: ./build, or $YSL_BUILD)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${YSL_BUILD:-$root/build}
bash "$root/scripts/build.sh" "$build"
. "$root/scripts/wine-tree.sh"
tree=$(ysl_wine_tree "$build")   # the 32-bit tree, or the 64-bit one where no 32-bit code runs
rm -rf "$build/bench-install" "$build/bench-first" "$build/bench-stages"
cp -r "$tree/yanshulu" "$build/bench-install"
cp -r "$tree/yanshulu" "$build/bench-first"
mkdir -p "$build/bench-stages"
cp "$tree"/tests/bench/startup_stage*.exe "$tree/skin/SkinH_EL.dll" "$build/bench-stages/"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  . "$1/scripts/wine-env.sh" "$2"
  ysl_make_prefix
  trap "wineserver -k >/dev/null 2>&1 || true" EXIT
  wineserver -p
  wine cmd /c exit 0 >/dev/null 2>&1
  cd "$2/tests/bench"
  w() { winepath -w "$1"; }
  stages=$3/../bench-stages
  echo "== the $(basename "$2") build"
  wine bench_startup.exe "$(w "$2/tests/bench/bare_window.exe")" \
    "+resources (manifest)=$(w "$stages/startup_stage1.exe")" "+34 controls=$(w "$stages/startup_stage2.exe")" \
    "+fonts and icons=$(w "$stages/startup_stage3.exe")" "+skin library=$(w "$stages/startup_stage4.exe")" \
    "program, warm start=$(w "$3/yanshulu.exe")" "first start (library written)=$(w "$3/../bench-first/yanshulu.exe")" \
    -against "+skin library"
  for b in bench_*.exe; do
    [ "$b" = bench_startup.exe ] || wine "$b"
  done
' bench "$root" "$tree" "$build/bench-install"
