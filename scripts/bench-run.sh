#!/usr/bin/env bash
# Builds a benchmark and runs it under Wine in a virtual display, in a prefix
# of its own so that no test session shares its wineserver or desktop.
# Usage: scripts/bench-run.sh [--64] <benchmark target> [arguments...]
#   --64  the benchmark's 64-bit build, against the 64-bit programs
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PELL_BUILD_DIR:-$root/build}"
bin="$build/bin" target=""
if [ "${1:-}" = --64 ]; then bin="$build/x64/bin" target=twin64; shift; fi
bench="$1"; shift

bash "$root/scripts/build.sh" "$bench" $target >/dev/null

exec bash "$root/scripts/session.sh" --virtual "$build/bench-prefix" \
  bash "$root/scripts/wine-run.sh" "$bin/$bench.exe" "$@"
