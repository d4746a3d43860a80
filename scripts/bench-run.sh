#!/usr/bin/env bash
# Builds a benchmark and runs it under Wine in a virtual display, in a prefix
# of its own so that no test session shares its wineserver or desktop.
# Usage: scripts/bench-run.sh <benchmark target> [arguments...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PELL_BUILD_DIR:-$root/build}"
bench="$1"; shift

bash "$root/scripts/build.sh" "$bench" >/dev/null

export PELL_WINE_PREFIX="$build/bench-prefix"
# The wineserver is stopped while its display still exists.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  status=0
  "$1/scripts/wine-run.sh" "$2" "${@:3}" || status=$?
  WINEPREFIX="$PELL_WINE_PREFIX" wineserver -k >/dev/null 2>&1 || true
  exit $status' bench "$root" "$build/bin/$bench.exe" "$@"
