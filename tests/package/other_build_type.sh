#!/usr/bin/env bash
# Configures and builds the whole project in another build type, warnings as
# errors, so that more than the test tree's type keeps building; then checks
# that build's exes, both widths, as they ship.
set -euo pipefail
source="$1"; tree="$2"; type="$3"; budget="$4"; budget64="$5"; shift 5

log="$tree.log"
if ! { cmake -S "$source" -B "$tree" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/toolchain-i686-mingw32.cmake" \
         -DCMAKE_BUILD_TYPE="$type" -DPELL_WARNINGS_AS_ERRORS=ON "$@" &&
       cmake --build "$tree" -j"$(nproc)"; } >"$log" 2>&1; then
  tail -n 40 "$log"
  echo "FAIL: the $type build does not build (all of it in $log)"
  exit 1
fi
echo "$type build: built"
bash "$source/tests/package/check_exe.sh" "$tree/bin/PellLoader.exe" "$budget" 32
bash "$source/tests/package/check_exe.sh" "$tree/x64/bin/PellLoader64.exe" "$budget64" 64
