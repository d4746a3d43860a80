#!/usr/bin/env bash
# Builds the program and shows FILE in it under Wine.
# Usage: scripts/run.sh [--64] [--plugin PLUGIN] FILE
#   --64      the 64-bit program, PellLoader64.exe with Pell2.wlx64
#   --plugin  another lister plug-in in place of the built-in viewer, run
#             beside a copy of the exe of its own width (a 64-bit plug-in
#             in PellLoader64.exe, whatever its name)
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
  local file="$1" mode="$2" exe="$3" winfile
  winfile="$(wine_run winepath -w "$file" 2>/dev/null | tr -d '\r')"
  if [ "$mode" = interactive ]; then
    wine_run "$exe" "$winfile"
    return
  fi

  wine_run "$exe" "$winfile" &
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
  echo "$(basename "$exe") exit code: $rc"
  return "$rc"
}

if [ "${1:-}" = --in-session ]; then
  shift
  in_session "$@"
  exit
fi
usage() { echo "usage: $0 [--64] [--plugin PLUGIN] FILE" >&2; exit 2; }
width=32 plugin=""
while [ $# -gt 1 ]; do
  case "$1" in
    --64) width=64; shift ;;
    --plugin) [ $# -gt 2 ] || usage; plugin="$(realpath -- "$2")"; shift 2 ;;
    *) usage ;;
  esac
done
[ $# -eq 1 ] || usage
file="$(realpath -m -- "$1")"

# A plug-in's width is its PE header's machine: 0x8664 is x86-64.
if [ -n "$plugin" ]; then
  pe=$(od -An -tu4 -j 60 -N 4 "$plugin" | tr -d ' ')
  machine=$(od -An -tx2 -j $((pe + 4)) -N 2 "$plugin" | tr -d ' ')
  width=32
  [ "$machine" = 8664 ] && width=64
fi

if [ "$width" = 64 ]; then
  PELL_BUILD_DIR="$build" PELL_BUILD_WHAT=run bash "$root/scripts/build.sh" twin64 pellctl
  bin="$build/x64/bin" exe=PellLoader64.exe builtin=Pell2.wlx64
else
  PELL_BUILD_DIR="$build" PELL_BUILD_WHAT=run bash "$root/scripts/build.sh" PellLoader Pell2 pellctl
  bin="$build/bin" exe=PellLoader.exe builtin=Pell2.wlx
fi
if [ -n "$plugin" ]; then
  # A folder of its own, so that the built viewer stays as built.
  rm -rf "$build/with-plugin"
  mkdir -p "$build/with-plugin"
  cp "$bin/$exe" "$build/with-plugin/"
  cp "$plugin" "$build/with-plugin/$builtin"
  bin="$build/with-plugin"
fi
mode=interactive
[ -n "${DISPLAY:-}" ] || mode=screenshot
exec bash "$root/scripts/session.sh" "$top/wine-prefix" bash "$root/scripts/run.sh" --in-session "$file" "$mode" "$bin/$exe"
