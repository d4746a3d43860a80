#!/usr/bin/env bash
# Runs one test that needs a desktop to itself (keys, real drops, the
# screen, the clipboard) on a desktop of its own: an X display of its own
# and a Wine prefix of its own, <prefix>-desktop<N>, so its own wineserver,
# virtual desktop, clipboard and focus. CTest hands out the desktops (the
# resource "desktops" of the resource file that scripts/test.sh writes); run
# without one, the tests take turns on desktop 0.
# Usage: scripts/desktop.sh PREFIX COMMAND [ARGS...]
#   PREFIX: the session's prefix, which the desktop's prefix is copied from
# Inside, PELL_WINE_PREFIX, WINEPREFIX and DISPLAY name the desktop's.
#        scripts/desktop.sh --resources FILE PREFIX [CTEST ARGS...]
#   writes the resource file of as many desktops as those arguments run tests
#   side by side (-j N; 8 for a bare -j; 1 without) and makes their
#   prefixes; in a session of PREFIX (scripts/session.sh), before its tests.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# A desktop's prefix is a copy of the session's, made once, in links: a
# prefix is 500 MB of system files that no test writes. The registry and
# the system's settings files are written again by Wine, in place, so each
# copy has its own. The session's prefix is made first, if need be (its
# wineserver stopped then); its marker, linked into the copy, tells a copy
# of a prefix made again since.
make_copy() { # ORIGIN COPY
  local origin="$1" copy="$2"
  [ "$origin/.pell-ready" -ef "$copy/.pell-ready" ] && return 0
  PELL_WINE_PREFIX="$origin" bash "$here/wine-run.sh" || return 2
  (
    flock 9
    rm -rf "$copy" "$copy.new"
    cp -al "$origin" "$copy.new" &&
      find "$origin" -maxdepth 1 -name '*.reg' -printf '%P\0' |
      xargs -0 -r -I{} cp --remove-destination "$origin/{}" "$copy.new/{}" &&
      find "$origin/drive_c/windows" -maxdepth 1 -iname '*.ini' -printf '%P\0' |
      xargs -0 -r -I{} cp --remove-destination "$origin/drive_c/windows/{}" "$copy.new/drive_c/windows/{}" &&
      mv "$copy.new" "$copy"
  ) 9>"$origin.lock" || { echo "desktop: cannot copy $origin to $copy" >&2; return 2; }
}

if [ "${1:-}" = --resources ]; then
  [ $# -ge 3 ] || { echo "usage: $0 --resources FILE PREFIX [CTEST ARGS...]" >&2; exit 2; }
  file="$2" origin="$3"; shift 3
  n=1
  while [ $# -gt 0 ]; do
    case "$1" in
      -j|--parallel) n=8; if [[ "${2:-}" =~ ^[0-9]+$ ]]; then n="$2"; shift; fi ;;
      -j*) n="${1#-j}" ;;
      --parallel=*) n="${1#--parallel=}" ;;
    esac
    shift
  done
  [[ "$n" =~ ^[1-9][0-9]*$ ]] || n=8
  {
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"desktops": ['
    for ((i = 0; i < n; i++)); do
      [ "$i" -gt 0 ] && printf ', '
      printf '{"id": "%d", "slots": 1}' "$i"
    done
    printf ']}]}\n'
  } >"$file" || exit 2
  # Made now, while no test runs in the session's prefix.
  for ((i = 0; i < n; i++)); do
    (exec 8>"$origin-desktop$i.session" && flock 8 && make_copy "$origin" "$origin-desktop$i") || exit 2
  done
  exit 0
fi
if [ $# -lt 2 ]; then
  echo "usage: $0 PREFIX COMMAND [ARGS...]" >&2
  exit 2
fi
origin="$1"; shift

# CTest names the desktop it gave as "id:N,slots:1".
id=0
if [ -n "${CTEST_RESOURCE_GROUP_0_DESKTOPS:-}" ]; then
  id="${CTEST_RESOURCE_GROUP_0_DESKTOPS#id:}"
  id="${id%%,*}"
fi
prefix="$origin-desktop$id"

# One test at a time on a desktop, whoever hands them out.
exec 8>"$prefix.session"
flock 8

make_copy "$origin" "$prefix" || exit 2

# Its own display: Xvfb picks a free number and writes it once it accepts
# clients.
run="$(mktemp -d)"
mkfifo "$run/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$run/display" >"$run/xvfb.log" 2>&1 &
xvfb=$!
display=""
read -r -t 30 display <"$run/display"
if [ -z "$display" ]; then
  echo "desktop: Xvfb did not start" >&2
  cat "$run/xvfb.log" >&2
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -rf "$run"
  exit 2
fi

export DISPLAY=":$display" PELL_WINE_PREFIX="$prefix" WINEPREFIX="$prefix"
stop() {
  # The wineserver first, while its display still exists.
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -rf "$run"
}
trap stop EXIT
trap 'exit 143' TERM INT
"$@"
exit $?
