#!/usr/bin/env bash
# Builds everything and runs the viewer's benchmark: ListLoad and the first
# paint of 20 MiB files against reading the same file once.
# Usage: scripts/bench-viewer.sh [repetitions]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PELL_BUILD_DIR:-$root/build}"

bash "$root/scripts/bootstrap.sh"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw32.cmake" >/dev/null
cmake --build "$build" -j"$(nproc)" --target viewer_bench Pell2 >/dev/null

export PELL_WINE_PREFIX="$build/bench-prefix"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  status=0
  "$1/scripts/wine-run.sh" "$2/bin/viewer_bench.exe" "${@:3}" || status=$?
  WINEPREFIX="$PELL_WINE_PREFIX" wineserver -k >/dev/null 2>&1 || true
  exit $status' bench "$root" "$build" "$@"
