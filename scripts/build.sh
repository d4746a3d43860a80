#!/usr/bin/env bash
# Installs what the build needs, configures and builds the Windows tree with
# warnings as errors.
# Usage: scripts/build.sh [targets...]   (all targets when none is given)
# PELL_BUILD_DIR: the tree (default build/); PELL_BUILD_WHAT=run: install
# and configure only what running the program needs (no tests).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PELL_BUILD_DIR:-$root/build}"
source "$root/scripts/source-date.sh"
what="${PELL_BUILD_WHAT:-test}"

bash "$root/scripts/bootstrap.sh" "$what"
testing=ON
[ "$what" = run ] && testing=OFF
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw32.cmake" \
  -DPELL_WARNINGS_AS_ERRORS=ON -DBUILD_TESTING="$testing" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
