#!/usr/bin/env bash
# The exe is a GUI program of its width (32 or 64, default 32) within its
# size budget, whose manifest names that architecture, and that imports
# nothing but DLLs every Windows has. The budget "none" checks no size.
# Usage: check_exe.sh EXE BUDGET [WIDTH]
set -euo pipefail
exe="$1"; budget="$2"; width="${3:-32}"
case "$width" in
  32) objdump=i686-w64-mingw32-objdump magic=010b format=PE32 arch=i386 manifest=x86 ;;
  64) objdump=x86_64-w64-mingw32-objdump magic=020b format=PE32+ arch=i386:x86-64 manifest=amd64 ;;
  *) echo "usage: $0 EXE BUDGET [32|64]" >&2; exit 2 ;;
esac
fail=0

size=$(stat -c %s "$exe")
echo "size: $size bytes (budget $budget)"
if [ "$budget" != none ] && [ "$size" -gt "$budget" ]; then
  echo "FAIL: over budget by $((size - budget)) bytes"; fail=1
fi

headers=$($objdump -p "$exe")
grep -q "Magic.*$magic" <<<"$headers" || { echo "FAIL: not $format"; fail=1; }
grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || { echo "FAIL: not a GUI program"; fail=1; }
$objdump -f "$exe" | grep -q "architecture: $arch," || { echo "FAIL: not $arch"; fail=1; }
# The manifest is stored as its text: the exe's own identity and the
# common controls it asks for both name the architecture.
names=$(grep -ao 'processorArchitecture="[a-z0-9]*"' "$exe" | sort -u)
[ "$names" = "processorArchitecture=\"$manifest\"" ] ||
  { echo "FAIL: the manifest names ${names:-no architecture}, not $manifest"; fail=1; }

system_dlls=" kernel32.dll user32.dll gdi32.dll shell32.dll ole32.dll msvcrt.dll advapi32.dll comctl32.dll "
while read -r dll; do
  echo "imports: $dll"
  lower=$(tr 'A-Z' 'a-z' <<<"$dll")
  if [[ "$system_dlls" != *" $lower "* ]]; then echo "FAIL: $dll is not a system DLL"; fail=1; fi
done < <(sed -n 's/^\s*DLL Name: //p' <<<"$headers")
exit $fail
