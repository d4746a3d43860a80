#!/usr/bin/env bash
# Builds the program and shows FILE in it under Wine.
# Usage: scripts/run.sh FILE
# With an X display the program runs until you close it. Without one it runs
# in a virtual display: a screenshot is saved as build/screenshot.png, then
# the program is closed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
top="${PELL_BUILD_DIR:-$root/build}"
# A tree of its own, without the tests; the prefix is the tests' one.
build="$top/run"
wine_run() { bash "$root/scripts/wine-run.sh" "$@"; }

# Inside the session: the display and the prefix are there.
in_session() {
  local file="$1" mode="$2" winfile
  winfile="$(wine_run winepath -w "$file" 2>/dev/null | tr -d '\r')"
  if [ "$mode" = interactive ]; then
    wine_run "$build/bin/PellLoader.exe" "$winfile"
    return
  fi

  wine_run "$build/bin/PellLoader.exe" "$winfile" &
  local program=$! shown=0 rc
  wine_run "$build/bin/pellctl.exe" wait-window 30 && shown=1

  # The last paint can reach the X server a moment later: take shots until two agree.
  local shot="$top/screenshot.png"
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
    rc=0
    wait "$program" || rc=$?
  else
    echo "run: the program showed no window; see the screenshot" >&2
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
    rc=1
  fi
  echo "PellLoader exit code: $rc"
  return "$rc"
}

if [ "${1:-}" = --in-session ]; then
  shift
  in_session "$@"
  exit
fi
if [ $# -ne 1 ]; then
  echo "usage: $0 FILE" >&2
  exit 2
fi
file="$(realpath -m -- "$1")"

PELL_BUILD_DIR="$build" PELL_BUILD_WHAT=run bash "$root/scripts/build.sh" PellLoader Pell2 pellctl
mode=interactive
[ -n "${DISPLAY:-}" ] || mode=screenshot
exec bash "$root/scripts/session.sh" "$top/wine-prefix" bash "$root/scripts/run.sh" --in-session "$file" "$mode"
