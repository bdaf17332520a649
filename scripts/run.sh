#!/usr/bin/env bash
# Builds the program and starts it under Wine on your display. Without a display it starts a virtual one,
# saves a screenshot of the running window and ends the program again.
# Usage: scripts/run.sh            (build tree: ./build, or $YSL_BUILD)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${YSL_BUILD:-$root/build}

bash "$root/scripts/build.sh" "$build"
. "$root/scripts/wine-tree.sh"
tree=$(ysl_wine_tree "$build")

# Run from a copy of the installation, so that the tests' copy stays as the build made it.
run_dir="$build/run"
if [ ! -f "$run_dir/yanshulu.exe" ] || [ "$tree/yanshulu/yanshulu.exe" -nt "$run_dir/yanshulu.exe" ] ||
   ! cmp -s "$run_dir/.tree" <(echo "$tree"); then
  rm -rf "$run_dir" && mkdir -p "$run_dir"
  cp -r "$tree/yanshulu/." "$run_dir/"
  echo "$tree" >"$run_dir/.tree"
fi

. "$root/scripts/wine-env.sh" "$tree"

if [ -n "${DISPLAY:-}" ]; then
  ysl_make_prefix
  cd "$run_dir"
  exec wine yanshulu.exe
fi

shot="$build/screenshots/run.png"
mkdir -p "$(dirname "$shot")"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  . "$1/scripts/wine-env.sh" "$2"
  ysl_make_prefix
  trap "wineserver -k >/dev/null 2>&1 || true" EXIT
  cd "$3"
  wine yanshulu.exe &
  sleep 6
  /usr/bin/import -window root "$4"
' run "$root" "$tree" "$run_dir" "$shot"
echo "No display: the program ran on a virtual one. Screenshot of its window: $shot"
