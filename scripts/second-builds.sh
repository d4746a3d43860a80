#!/usr/bin/env bash
# The suite's second builds, run by scripts/test.sh after the first: the exe
# and the viewer built by clang, under the first tree's end-to-end tests
# (linked by GNU ld, whose list of static constructors the start-up code
# must read as well as lld's, which must link and start too); and the whole
# tree with undefined behaviour trapped, under its own Wine tests.
# Usage: scripts/second-builds.sh [ctest arguments...]   (e.g. -j8)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PELL_BUILD_DIR:-$root/build}"
source "$root/scripts/source-date.sh"
jobs="$(nproc)"
session() { bash "$root/scripts/session.sh" --virtual "$build/wine-prefix" "$@"; }
# The desktop tests' desktops, as many as run side by side.
resources="$build/desktops.json"
session bash "$root/scripts/desktop.sh" --resources "$resources" "$build/wine-prefix" "$@"
winpath() { local p="$1"; echo "Z:${p//\//\\}"; }

for linker in bfd lld; do
  tree="$build/clang-$linker"
  cmake -S "$root" -B "$tree" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw32-clang.cmake" \
    -DPELL_CLANG_LINKER="$linker" -DPELL_WARNINGS_AS_ERRORS=ON -DBUILD_TESTING=OFF >/dev/null
  nice cmake --build "$tree" -j"$jobs" --target PellLoader Pell2
done
echo "== clang (GNU ld): the end-to-end tests"
PELL_HOST_EXE="$(winpath "$build/clang-bfd/bin/PellLoader.exe")" \
  session ctest --test-dir "$build" --output-on-failure --timeout 600 --resource-spec-file "$resources" -R '^(e2e_|viewer_e2e$)' "$@"
echo "== clang (lld): start, show, close"
PELL_HOST_EXE="$(winpath "$build/clang-lld/bin/PellLoader.exe")" \
  session ctest --test-dir "$build" --output-on-failure --timeout 600 --resource-spec-file "$resources" -R '^(e2e_hosting|viewer_e2e)$' "$@"

echo "== undefined behaviour trapped: the Wine tests"
tree="$build/ubsan"
cmake -S "$root" -B "$tree" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw32.cmake" \
  -DPELL_UBSAN_TRAP=ON -DPELL_WARNINGS_AS_ERRORS=ON >/dev/null
nice cmake --build "$tree" -j"$jobs"
bash "$root/scripts/session.sh" --virtual "$tree/wine-prefix" \
  bash "$root/scripts/desktop.sh" --resources "$resources" "$tree/wine-prefix" "$@"
bash "$root/scripts/session.sh" --virtual "$tree/wine-prefix" \
  ctest --test-dir "$tree" --output-on-failure --timeout 600 --resource-spec-file "$resources" -R '^(unit|harness_|e2e_|viewer_)' "$@"
