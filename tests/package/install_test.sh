#!/usr/bin/env bash
# cmake --install puts the program in bin/ and the documentation in
# share/doc/pellloader/, nothing at the prefix's root; a RelWithDebInfo
# tree installs its split symbols as the Debug component.
set -euo pipefail
source="$1"; build="$2"

work="$build/install-check"
rm -rf "$work"
expected="bin/Pell2.wlx bin/Pell2.wlx64 bin/PellLoader.exe bin/PellLoader64.exe share/doc/pellloader/LICENSE share/doc/pellloader/README.md share/doc/pellloader/README.txt share/doc/pellloader/docs/screenshot.png share/doc/pellloader/docs/viewer-64.png share/doc/pellloader/docs/viewer-hex.png share/doc/pellloader/docs/viewer-search.png "
listing() { (cd "$1" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' '); }

cmake --install "$build" --prefix "$work/default" >/dev/null
got=$(listing "$work/default")
echo "installed: $got"
[ "$got" = "$expected" ] || { echo "FAIL: expected $expected"; exit 1; }

# The symbols: a tree of that type, of what ships alone (of one width: the
# components are the same in both).
log="$work/debug.log"
if ! { cmake -S "$source" -B "$work/tree" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/toolchain-i686-mingw32.cmake" \
         -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELL_WARNINGS_AS_ERRORS=ON -DBUILD_TESTING=OFF -DPELL_TWIN=OFF &&
       cmake --build "$work/tree" -j4 --target PellLoader Pell2; } >"$log" 2>&1; then
  tail -n 30 "$log"; echo "FAIL: the RelWithDebInfo tree does not build"; exit 1
fi
cmake --install "$work/tree" --prefix "$work/debug" --component Debug >/dev/null
got=$(listing "$work/debug")
echo "Debug component: $got"
[ "$got" = "bin/Pell2.wlx.debug bin/PellLoader.exe.debug " ] || { echo "FAIL: expected the two .debug files in bin/"; exit 1; }
cmake --install "$work/tree" --prefix "$work/runtime" --component Runtime >/dev/null
got=$(listing "$work/runtime")
echo "Runtime component: $got"
[ "$got" = "bin/Pell2.wlx bin/PellLoader.exe " ] || { echo "FAIL: expected the exe and the viewer alone"; exit 1; }
rm -rf "$work"
echo ok
