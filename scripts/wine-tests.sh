#!/usr/bin/env bash
# Runs the cross-built tests under Wine on the display given by $DISPLAY; ends every Wine process it started.
set -euo pipefail
tree=$(cd "$1" && pwd)
. "$(dirname "$0")/wine-env.sh" "$tree"
ysl_make_prefix
# One persistent wineserver for the whole run: each test then starts in a few tens of milliseconds.
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineserver -p
wine cmd /c exit 0 >/dev/null 2>&1
cd "$tree"
# A failed test runs once more: a test process under Wine has been seen, rarely and under load, to crash at
# its exit after its test had passed (never in a thousand runs of the same tests alone). A test that really
# fails fails twice.
ctest -j "$(nproc)" --output-on-failure --timeout 300 --repeat until-pass:2
