#!/usr/bin/env bash
# Builds the program and starts it under Wine on your display. Without a display it starts a virtual one,
# saves a screenshot of the running window and ends the program again.
# Usage: scripts/run.sh            (build tree: ./build, or $YSL_BUILD; the program runs in <build>/run,
#                                   or $YSL_RUN_DIR; the screenshot: <build>/screenshots/run.png, or $YSL_SHOT)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${YSL_BUILD:-$root/build}

bash "$root/scripts/build.sh" "$build"
. "$root/scripts/wine-tree.sh"
tree=$(ysl_wine_tree "$build")
install=$tree/yanshulu

# Run from a copy of the installation, so that the tests' copy stays as the build made it. Its data folder
# holds the contacts entered here: a new build replaces the program beside it and never touches the data.
run_dir=${YSL_RUN_DIR:-$build/run}
mkdir -p "$run_dir"
if [ "$install/yanshulu.exe" -nt "$run_dir/yanshulu.exe" ] || ! cmp -s "$install/yanshulu.exe" "$run_dir/yanshulu.exe" ||
   ! cmp -s "$run_dir/.tree" <(echo "$tree"); then
  # Each file through a copy and a rename: a program still running keeps its own image. The skin library
  # is the program's to write at its start, so an older program's copy goes with it.
  rm -f "$run_dir/SkinH_EL.dll"
  for f in "$install"/*; do
    name=$(basename "$f")
    case $name in data | SkinH_EL.dll) continue ;; esac
    [ -f "$f" ] || continue
    cp "$f" "$run_dir/.$name.new" && mv -f "$run_dir/.$name.new" "$run_dir/$name"
  done
  echo "$tree" >"$run_dir/.tree"
fi
(cd "$install" && find data -type d -print0) | (cd "$run_dir" && xargs -0 -r mkdir -p)
echo "Contacts entered here are kept in $run_dir/data (record files in 联系人资料, photos in 联系人相片)."

. "$root/scripts/wine-env.sh" "$tree"

if [ -n "${DISPLAY:-}" ]; then
  ysl_make_prefix
  cd "$run_dir"
  exec wine yanshulu.exe
fi

shot=${YSL_SHOT:-$build/screenshots/run.png}
mkdir -p "$(dirname "$shot")"
rm -f "$shot"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  . "$1/scripts/wine-env.sh" "$2"
  ysl_make_prefix
  trap "wineserver -k >/dev/null 2>&1 || true" EXIT
  cd "$3"
  wine yanshulu.exe </dev/null >/dev/null 2>&1 &
  # The window shown, then the screen still from one look to the next, is the sign that it is drawn (bounded).
  for ((i = 0; i < 600; i++)); do
    xdotool search --onlyvisible --name "^雁书录 V1.0\$" >/dev/null 2>&1 && break
    kill -0 $! 2>/dev/null || { echo "The program ended before its window showed." >&2; exit 1; }
    sleep 0.1
  done
  xdotool search --onlyvisible --name "^雁书录 V1.0\$" >/dev/null 2>&1 ||
    { echo "No window of the program after 60 s." >&2; exit 1; }
  # Raw pixels, so that two looks compare byte for byte; the bare desktop is a single colour.
  drawn() { [ "$(/usr/bin/convert -size 1024x768 -depth 8 "rgb:$1" -format %k info:)" -gt 1 ]; }
  rm -f "$4.rgb" "$4.last"
  for ((i = 0; i < 300; i++)); do
    /usr/bin/import -window root -depth 8 "rgb:$4.rgb"
    cmp -s "$4.rgb" "$4.last" && drawn "$4.rgb" && break
    mv -f "$4.rgb" "$4.last"
    sleep 0.2
  done
  [ -f "$4.rgb" ] || { echo "The program'"'"'s window was not drawn after 60 s." >&2; exit 1; }
  /usr/bin/convert -size 1024x768 -depth 8 "rgb:$4.rgb" "$4"
  rm -f "$4.rgb" "$4.last"
' run "$root" "$tree" "$run_dir" "$shot"
echo "No display: the program ran on a virtual one. Screenshot of its window: $shot"
