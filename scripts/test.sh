#!/usr/bin/env bash
# Builds everything and runs every test under Wine in a virtual X display.
# Usage: scripts/test.sh [ctest arguments...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PELL_BUILD_DIR:-$root/build}"
source "$root/scripts/source-date.sh"

bash "$root/scripts/build.sh"

exec bash "$root/scripts/session.sh" --virtual "$build/wine-prefix" \
  ctest --test-dir "$build" --output-on-failure --timeout 600 "$@"
