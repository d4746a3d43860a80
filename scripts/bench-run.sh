#!/usr/bin/env bash
# Builds a benchmark and runs it under Wine in a virtual display, in a prefix
# of its own so that no test session shares its wineserver or desktop.
# Usage: scripts/bench-run.sh <benchmark target> [arguments...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PELL_BUILD_DIR:-$root/build}"
bench="$1"; shift

bash "$root/scripts/build.sh" "$bench" >/dev/null

exec bash "$root/scripts/session.sh" --virtual "$build/bench-prefix" \
  bash "$root/scripts/wine-run.sh" "$build/bin/$bench.exe" "$@"
