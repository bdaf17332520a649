# Sourced: exports the Wine environment of a build tree and creates its prefix when missing.
# Usage: . scripts/wine-env.sh BUILD_DIR
ysl_build=$(cd "$1" && pwd)
export WINEPREFIX="$ysl_build/wineprefix"
while IFS= read -r ysl_line; do
  case "$ysl_line" in [A-Z]*=*) export "$ysl_line" ;; esac
done <"$(dirname "${BASH_SOURCE[0]}")/wine.env"
# A 64-bit tree (built where no 32-bit code runs) runs under wine64 alone: Debian's wine, wineboot and
# winepath scripts take the 32-bit loader whenever it is installed, so they find wine64 under their names.
if grep -qs 'mingw-x86_64.cmake' "$ysl_build/CMakeCache.txt"; then
  export WINEARCH=win64 WINELOADER=/usr/lib/wine/wine64
  mkdir -p "$ysl_build/wine64-bin"
  for ysl_line in wine wine-stable; do
    printf '#!/bin/sh\nexec /usr/lib/wine/wine64 "$@"\n' >"$ysl_build/wine64-bin/$ysl_line"
    chmod +x "$ysl_build/wine64-bin/$ysl_line"
  done
  case ":$PATH:" in *":$ysl_build/wine64-bin:"*) ;; *) export PATH="$ysl_build/wine64-bin:$PATH" ;; esac
fi

ysl_make_prefix() {
  local here; here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  [ -f "$WINEPREFIX/.ysl-ready" ] && return 0
  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  # A virtual desktop the size of the X screen: frames drawn, focus kept, no window manager needed.
  local reg="$WINEPREFIX/ysl.reg"
  iconv -f UTF-8 -t UTF-16LE "$here/wine-settings.reg" | { printf '\xff\xfe'; cat; } >"$reg"
  wine regedit /S "$reg" >/dev/null 2>&1
  wineserver -w
  # Debian's Wine looks for its own fonts in the wrong folder.
  cp -f /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  # Hanazono's fonts under their own names (Debian's alternatives name HanaMinA fonts-japanese-mincho.ttf,
  # and a font link finds a font by its file name).
  ln -sf /usr/share/fonts/truetype/hanazono/HanaMinA.ttf /usr/share/fonts/truetype/hanazono/HanaMinB.ttf \
    "$WINEPREFIX/drive_c/windows/Fonts/"
  touch "$WINEPREFIX/.ysl-ready"
}
