#!/usr/bin/env bash
# Makes the release zip, unpacks it into a fresh folder and runs each exe,
# both widths, from there on a file: the zip alone must be enough.
set -euo pipefail
build="$1"; zipname="$2"; winerun="$3"; pellctl="$4"

(cd "$build" && cpack -G ZIP -B "$build/package" >/dev/null)
zip="$build/package/$zipname"
[ -f "$zip" ] || { echo "FAIL: $zip not made"; exit 1; }

listing=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
expected="LICENSE Pell2.wlx Pell2.wlx64 PellLoader.exe PellLoader64.exe README.md docs/ docs/screenshot.png docs/viewer-hex.png docs/viewer-search.png "
echo "zip holds: $listing"
[ "$listing" = "$expected" ] || { echo "FAIL: expected $expected"; exit 1; }

dir=$(mktemp -d "$build/zip-test.XXXXXX")
trap 'rm -rf "$dir"' EXIT
unzip -q "$zip" -d "$dir"
printf 'first line\r\nsecond line\r\n' > "$dir/sample.txt"

cd "$dir"
for exe in PellLoader.exe PellLoader64.exe; do
  rm -f Pell.ini
  "$winerun" "$exe" sample.txt &
  host=$!
  "$winerun" "$pellctl" wait-window 20 || { echo "FAIL: $exe shows no window"; kill "$host"; exit 1; }
  [ ! -e Pell.ini ] || { echo "FAIL: $exe wrote Pell.ini before the close"; exit 1; }
  "$winerun" "$pellctl" close
  code=0; wait "$host" || code=$?
  echo "$exe exit code: $code"
  [ "$code" -eq 0 ] || { echo "FAIL: $exe exit code $code"; exit 1; }
  grep -q '^Max=0' Pell.ini || { echo "FAIL: $exe saved no placement beside the unpacked exe"; exit 1; }
done
echo "ok"
