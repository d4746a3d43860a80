#!/usr/bin/env bash
# Builds the program and shows FILE in it under Wine.
# Usage: scripts/run.sh FILE
# With an X display the program runs until you close it. Without one it runs
# in a virtual display: a screenshot is saved as build/screenshot.png, then
# the program is closed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PELL_BUILD_DIR:-$root/build}"
if [ $# -ne 1 ]; then
  echo "usage: $0 FILE" >&2
  exit 2
fi
file="$(realpath -m -- "$1")"
export PELL_WINE_PREFIX="$build/wine-prefix"
wine_run() { bash "$root/scripts/wine-run.sh" "$@"; }

if [ "${PELL_RUN_STAGE:-}" != headless ]; then
  bash "$root/scripts/build.sh"
  if [ -z "${DISPLAY:-}" ]; then
    PELL_RUN_STAGE=headless exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$file"
  fi
fi

winfile="$(wine_run winepath -w "$file" 2>/dev/null | tr -d '\r')"
if [ "${PELL_RUN_STAGE:-}" != headless ]; then
  exec bash "$root/scripts/wine-run.sh" "$build/bin/PellLoader.exe" "$winfile"
fi

stop_wine() { WINEPREFIX="$PELL_WINE_PREFIX" wineserver -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT
bash "$root/scripts/wine-run.sh" "$build/bin/PellLoader.exe" "$winfile" &
program=$!  # wine-run.sh execs wine: this is the program itself
shown=0
wine_run "$build/bin/pellctl.exe" wait-window 30 && shown=1

# The last paint can reach the X server a moment later: take shots until two agree.
shot="$build/screenshot.png"
import -window root "$shot"
for _ in $(seq 20); do
  import -window root "$shot.next.png"
  if cmp -s "$shot" "$shot.next.png"; then break; fi
  mv "$shot.next.png" "$shot"
done
rm -f "$shot.next.png"
echo "Screenshot saved: $shot"

if [ "$shown" = 1 ]; then
  wine_run "$build/bin/pellctl.exe" close
  set +e
  wait "$program"
  rc=$?
  set -e
else
  echo "run: the program showed no window; see the screenshot" >&2
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  rc=1
fi
echo "PellLoader exit code: $rc"
exit "$rc"
