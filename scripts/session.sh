#!/usr/bin/env bash
# One Wine session: a prefix of the build tree, an X display for it, and the
# prefix's wineserver stopped at the end while that display still exists.
# Sessions on one prefix take turns: a prefix has one wineserver and one
# virtual desktop, bound to the display that started it.
# Usage: scripts/session.sh [--virtual] PREFIX COMMAND [ARGS...]
#   --virtual  run in a virtual X display even when there is a DISPLAY
# Inside, PELL_WINE_PREFIX and WINEPREFIX name the prefix.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
virtual=0
if [ "${1:-}" = --virtual ]; then virtual=1; shift; fi
if [ $# -lt 2 ]; then
  echo "usage: $0 [--virtual] PREFIX COMMAND [ARGS...]" >&2
  exit 2
fi
prefix="$1"; shift

if [ -z "${PELL_SESSION_XVFB:-}" ] && { [ "$virtual" = 1 ] || [ -z "${DISPLAY:-}" ]; }; then
  exec env PELL_SESSION_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$here/session.sh" "$prefix" "$@"
fi

export PELL_WINE_PREFIX="$prefix" WINEPREFIX="$prefix"
mkdir -p "$(dirname "$prefix")"
exec 8>"$prefix.session"
flock 8
stop_wine() {
  wineserver -k >/dev/null 2>&1 || true
  # A desktop test cut short (a timeout kills it) leaves its own behind.
  for d in "$prefix"-desktop*/; do
    [ -d "$d" ] && WINEPREFIX="${d%/}" wineserver -k >/dev/null 2>&1
  done
  true
}
trap stop_wine EXIT
"$@"
