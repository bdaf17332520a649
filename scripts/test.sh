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
echo "== package"
(cd "$build/win32" && cpack >/dev/null) || status=1
python3 - "$build/win32/package/yanshulu-1.0.0-win32.zip" <<'PY' || status=1
import sys, zipfile
names = set(zipfile.ZipFile(sys.argv[1]).namelist())
want = {"yanshulu-1.0.0-win32/yanshulu.exe", "yanshulu-1.0.0-win32/data/联系人资料/", "yanshulu-1.0.0-win32/data/联系人相片/"}
missing = want - names
print("package: " + ("missing " + ", ".join(sorted(missing)) if missing else "the program and its two data folders"))
sys.exit(1 if missing else 0)
PY
echo "== ical.js (Thunderbird's vCard parser, which reads exports back in the end-to-end tests)"
npm ci --prefix "$root/tests/e2e/icaljs" --no-audit --no-fund --loglevel=error

. "$root/scripts/wine-tree.sh"
wine_tree=$(ysl_wine_tree "$build")
echo "== tests under Wine (unit, end-to-end): $(basename "$wine_tree")"
# -r: no key repeat, so that a key held while the machine is busy is pressed once.
xvfb-run -a -s "-screen 0 1024x768x24 -r" bash "$root/scripts/wine-tests.sh" "$wine_tree" || status=1

echo "== scripts/run.sh twice around a rebuild keeps the contacts of its run folder"
bash "$root/tests/scripts/run_keeps_contacts.sh" "$build" || status=1

echo "== native tests and fuzz runs"
(cd "$build/native" && ctest -j "$jobs" --output-on-failure) || status=1

exit $status
