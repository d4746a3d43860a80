#!/usr/bin/env bash
# Makes the release zip, unpacks it into a fresh folder and runs each exe,
# both widths, from there on a file: the zip alone must be enough.
set -euo pipefail
build="$1"; zipname="$2"; winerun="$3"; pellctl="$4"

(cd "$build" && cpack -G ZIP -B "$build/package" >/dev/null)
zip="$build/package/$zipname"
[ -f "$zip" ] || { echo "FAIL: $zip not made"; exit 1; }

# One folder named with the version, the program, a user's README and the licence.
top="${zipname%.zip}"
listing=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
expected="$top/LICENSE.txt $top/Pell2.wlx $top/Pell2.wlx64 $top/PellLoader.exe $top/PellLoader64.exe $top/README.txt "
echo "zip holds: $listing"
[ "$listing" = "$expected" ] || { echo "FAIL: expected $expected"; exit 1; }

# The checksum beside it, in the form sha256sum -c reads.
[ -f "$zip.sha256" ] || { echo "FAIL: no $zip.sha256"; exit 1; }
(cd "$(dirname "$zip")" && sha256sum -c --status "$zipname.sha256") || { echo "FAIL: the checksum does not match"; exit 1; }
echo "checksum: $(cat "$zip.sha256")"

# The source package: the sources, no build tree (this one may lie inside
# them) and no repository.
(cd "$build" && cpack --config CPackSourceConfig.cmake -B "$build/package-source" >/dev/null)
sources=$(unzip -Z1 "$build/package-source/"*-source.zip)
grep -qx '[^/]*/CMakeLists.txt' <<<"$sources" || { echo "FAIL: the source zip lacks CMakeLists.txt"; exit 1; }
if grep -E '^[^/]*/(build[^/]*|out|\.git)/' <<<"$sources" | head -3 | grep .; then
  echo "FAIL: the source zip holds build trees or the repository"; exit 1
fi
echo "source zip: $(wc -l <<<"$sources") entries"

dir=$(mktemp -d "$build/zip-test.XXXXXX")
trap 'rm -rf "$dir"' EXIT
unzip -q "$zip" -d "$dir"
dir="$dir/$top"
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
