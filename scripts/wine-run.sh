#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's own prefix, creating the
# prefix on first use. The prefix lives in the build tree (PELL_WINE_PREFIX)
# so that the user's default prefix is never touched. It is a 64-bit prefix,
# which runs the 32-bit programs too. Without a program, it only makes the
# prefix (its wineserver stopped at the end).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
: "${PELL_WINE_PREFIX:=$here/../build/wine-prefix}"
export WINEPREFIX="$PELL_WINE_PREFIX"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer dialogs in a prefix nobody looks at.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

if [ -z "${DISPLAY:-}" ]; then
  echo "wine-run: no DISPLAY; run under xvfb-run" >&2
  exit 2
fi

mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  # A prefix made before it had to run both widths is made again.
  if [ "$(cat "$WINEPREFIX/.pell-ready" 2>/dev/null)" != win64 ]; then
    # A creation cut short leaves a prefix without its system files.
    rm -rf "$WINEPREFIX"
    # wineboot's exit status varies with what it had to do; the prefix is
    # judged by its registry instead.
    WINEARCH=win64 wineboot -i >/dev/null 2>&1 || true
    wineserver -w
    [ -f "$WINEPREFIX/system.reg" ] && [ -d "$WINEPREFIX/drive_c/windows/syswow64" ] ||
      { echo "wine-run: cannot create a 64-bit prefix in $WINEPREFIX" >&2; exit 2; }
    # A virtual desktop gives maximize, minimize and focus their Windows
    # behaviour without a window manager, and closes without a 2 s wait.
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f >/dev/null 2>&1
    wineserver -w
    echo win64 >"$WINEPREFIX/.pell-ready"
  fi
) 9>"$WINEPREFIX.lock"

[ $# -eq 0 ] && exit 0
exec wine "$@"
