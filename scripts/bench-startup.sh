#!/usr/bin/env bash
# Builds everything and runs the start-up benchmark: the host against a bare
# baseline, alternated, medians and ratios printed.
# Usage: scripts/bench-startup.sh [pairs]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PELL_BUILD_DIR:-$root/build}"

bash "$root/scripts/bootstrap.sh"
cmake --no-warn-unused-cli -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw32.cmake" >/dev/null
cmake --build "$build" -j"$(nproc)" --target startup_bench >/dev/null

# A prefix of its own, so no test session shares its wineserver or desktop;
# it is stopped while its display still exists.
export PELL_WINE_PREFIX="$build/bench-prefix"
stop_wine() { WINEPREFIX="$PELL_WINE_PREFIX" wineserver -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  status=0
  "$1/scripts/wine-run.sh" "$2/bin/startup_bench.exe" "${@:3}" || status=$?
  WINEPREFIX="$PELL_WINE_PREFIX" wineserver -k >/dev/null 2>&1 || true
  exit $status' bench "$root" "$build" "$@"
