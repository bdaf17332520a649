#!/usr/bin/env bash
# Runs the cross-built tests under Wine on the display given by $DISPLAY; ends every Wine process it started.
# Every failure stands, a crash as much as a failed check: nothing runs twice.
set -euo pipefail
tree=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh" "$tree"
ysl_make_prefix
# One persistent wineserver for the whole run: each test then starts in a few tens of milliseconds.
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineserver -p
wine cmd /c exit 0 >/dev/null 2>&1
cd "$tree"
ctest -j "$(nproc)" --output-on-failure --timeout 300
