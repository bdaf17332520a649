#!/usr/bin/env bash
# Runs the cross-built tests under Wine on the display given by $DISPLAY; ends every Wine process it started.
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
report="$tree/Testing/wine-tests.xml"
rm -f "$report"
status=0
ctest -j "$(nproc)" --output-on-failure --timeout 300 --output-junit "$report" || status=$?
[ "$status" = 0 ] && exit 0
# A test process under Wine has been seen, rarely and under load, to crash at its exit after GoogleTest had
# reported its test passed. Such a test, and only such a test, runs once more; any other failure stands.
mapfile -t rerun < <(python3 "$here/wine-tests-crashes.py" "$report")
[ "${#rerun[@]}" -gt 0 ] || exit "$status"
status=0
for line in "${rerun[@]}"; do
  name=${line%%$'\t'*}
  if [ "$name" = "-" ]; then status=1; continue; fi  # a failure that is no crash at the end
  echo "== rerun $name: ${line#*$'\t'}"
  ctest -R "^${name//./\\.}\$" --output-on-failure --timeout 300 || status=1
done
exit $status
