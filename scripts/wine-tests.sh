#!/usr/bin/env bash
# Runs the cross-built tests under Wine on the display given by $DISPLAY; ends every Wine process it started.
set -euo pipefail
win32=$(cd "$1" && pwd)
. "$(dirname "$0")/wine-env.sh" "$win32"
ysl_make_prefix
# One persistent wineserver for the whole run: each test then starts in a few tens of milliseconds.
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineserver -p
wine cmd /c exit 0 >/dev/null 2>&1
cd "$win32"
ctest -j "$(nproc)" --output-on-failure --timeout 300
