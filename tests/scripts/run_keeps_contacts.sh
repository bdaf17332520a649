#!/usr/bin/env bash
# scripts/run.sh twice around a rebuild, as CI starts it (no display, no standard input): the contact entered
# in its run folder is still there byte for byte, and the program beside it is the new build's.
# Usage: tests/scripts/run_keeps_contacts.sh BUILD_DIR     (a built tree; its own run folder is left alone)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
. "$root/scripts/wine-tree.sh"
install=$(ysl_wine_tree "$build")/yanshulu
work=$(mktemp -d "$build/run-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
run_dir=$work/run shot=$work/run.png

fail() { echo "FAIL: $*" >&2; exit 1; }

# run.sh as CI starts it, bounded; it must end well, name the data folder and leave a screenshot with the
# window in it (the bare virtual desktop is a single colour).
run() {
  local log=$work/$1.log rc=0
  env -u DISPLAY CI=true YSL_BUILD="$build" YSL_RUN_DIR="$run_dir" YSL_SHOT="$shot" \
    timeout 900 bash "$root/scripts/run.sh" </dev/null >"$log" 2>&1 || rc=$?
  [ "$rc" = 0 ] || { cat "$log" >&2; fail "$1: run.sh exited with $rc"; }
  grep -qxF "Contacts entered here are kept in $run_dir/data (record files in 联系人资料, photos in 联系人相片)." "$log" ||
    { cat "$log" >&2; fail "$1: no line naming the data folder"; }
  grep -qxF "No display: the program ran on a virtual one. Screenshot of its window: $shot" "$log" ||
    { cat "$log" >&2; fail "$1: no line naming the screenshot"; }
  local colours; colours=$(/usr/bin/convert "$shot" -format %k info:)
  [ "$colours" -gt 16 ] || fail "$1: the screenshot has $colours colours: no window in it"
}

run first
cmp -s "$install/yanshulu.exe" "$run_dir/yanshulu.exe" || fail "first: the program in the run folder is not the build's"
[ -s "$run_dir/SkinH_EL.dll" ] || fail "first: the program wrote no skin library beside itself"

# A contact as the program stores it (GBK), with its photo.
record=$run_dir/data/联系人资料/周杰.ini photo=$run_dir/data/联系人相片/周杰.jpg
printf '[个人信息1]\r\n姓名=周杰\r\n[个人信息8]\r\n联系电话=13800138000\r\n' | iconv -f UTF-8 -t GBK >"$record"
cp "$root/tests/data/picbox/photo.jpg" "$photo"
cp "$record" "$work/record.expected" && cp "$photo" "$work/photo.expected"
echo "an older build's skin library" >"$run_dir/SkinH_EL.dll"
old_inode=$(stat -c %i "$run_dir/yanshulu.exe")

touch -d '+1 minute' "$install/yanshulu.exe"  # a rebuild, as the build leaves it
run second
cmp "$work/record.expected" "$record" || fail "the record file changed or went"
cmp "$work/photo.expected" "$photo" || fail "the photo changed or went"
[ "$(stat -c %i "$run_dir/yanshulu.exe")" != "$old_inode" ] || fail "the program was not replaced"
cmp -s "$install/yanshulu.exe" "$run_dir/yanshulu.exe" || fail "second: the program in the run folder is not the build's"
[ -s "$run_dir/SkinH_EL.dll" ] && ! grep -q "older build" "$run_dir/SkinH_EL.dll" ||
  fail "the older build's skin library stayed"
echo "run.sh kept the contact across a rebuild"
