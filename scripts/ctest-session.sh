#!/usr/bin/env bash
# Runs ctest inside one X display and stops the prefix's wineserver
# afterwards. Sessions on one prefix take turns: a prefix has one wineserver
# and one virtual desktop, bound to the display that started it.
set -uo pipefail
build="$1"; shift
export WINEPREFIX="$PELL_WINE_PREFIX"
mkdir -p "$(dirname "$WINEPREFIX")"
exec 8>"$WINEPREFIX.session"
flock 8
stop_wine() { wineserver -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT
cd "$build" && ctest --output-on-failure --timeout 600 "$@"
