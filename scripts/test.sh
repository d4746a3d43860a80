#!/usr/bin/env bash
# Builds everything and runs every test under Wine in a virtual X display.
# Usage: scripts/test.sh [ctest arguments...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PELL_BUILD_DIR:-$root/build}"

bash "$root/scripts/build.sh"

# The pure units' fuzz targets, briefly: a bounded count, not a time.
PELL_BUILD_DIR="$build" bash "$root/scripts/fuzz.sh" 20000

export PELL_WINE_PREFIX="$build/wine-prefix"
exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$root/scripts/ctest-session.sh" "$build" "$@"
