#!/usr/bin/env bash
# Two builds of the same sources, in folders of other names, give the same
# exes, viewers and zip, byte for byte, once SOURCE_DATE_EPOCH is set (the
# scripts set it). The second build is only of what ships.
set -euo pipefail
source="$1"; build="$2"; type="$3"; zipname="$4"

[ -n "${SOURCE_DATE_EPOCH:-}" ] || { echo "FAIL: SOURCE_DATE_EPOCH is not set (scripts/test.sh sets it)"; exit 1; }
work="$build/reproducible"
rm -rf "$work"
mkdir -p "$work/clone"
# The tracked files and the new ones not ignored: what a clone of this tree would hold.
git -C "$source" ls-files -z -co --exclude-standard | (cd "$source" && xargs -0 cp --parents -t "$work/clone")

log="$work/build.log"
if ! { cmake -S "$work/clone" -B "$work/tree" -DCMAKE_TOOLCHAIN_FILE="$work/clone/cmake/toolchain-i686-mingw32.cmake" \
         -DCMAKE_BUILD_TYPE="$type" -DPELL_WARNINGS_AS_ERRORS=ON -DBUILD_TESTING=OFF &&
       cmake --build "$work/tree" -j4 --target PellLoader Pell2 twin64 &&
       (cd "$work/tree" && cpack -G ZIP -B "$work/tree/package") &&
       (cd "$build" && cpack -G ZIP -B "$work/first"); } >"$log" 2>&1; then
  tail -n 30 "$log"
  echo "FAIL: the second build failed (all of it in $log)"
  exit 1
fi

fail=0
for pair in "bin/PellLoader.exe" "bin/Pell2.wlx" "x64/bin/PellLoader64.exe" "x64/bin/Pell2.wlx64"; do
  if cmp "$build/$pair" "$work/tree/$pair"; then echo "same: $pair"; else echo "FAIL: $pair differs"; fail=1; fi
done
if cmp "$work/first/$zipname" "$work/tree/package/$zipname"; then
  echo "same: $zipname ($(cut -d' ' -f1 "$work/tree/package/$zipname.sha256"))"
else
  echo "FAIL: $zipname differs"; fail=1
fi
[ "$fail" = 0 ] && rm -rf "$work"
exit $fail
