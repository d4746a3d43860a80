#!/usr/bin/env bash
# The exe is a 32-bit GUI program within its size budget that imports
# nothing but DLLs every Windows has. The budget "none" checks no size.
set -euo pipefail
exe="$1"; budget="$2"
objdump=i686-w64-mingw32-objdump
fail=0

size=$(stat -c %s "$exe")
echo "size: $size bytes (budget $budget)"
if [ "$budget" != none ] && [ "$size" -gt "$budget" ]; then
  echo "FAIL: over budget by $((size - budget)) bytes"; fail=1
fi

headers=$($objdump -p "$exe")
grep -q 'Magic.*010b' <<<"$headers" || { echo "FAIL: not PE32"; fail=1; }
grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || { echo "FAIL: not a GUI program"; fail=1; }
$objdump -f "$exe" | grep -q 'architecture: i386' || { echo "FAIL: not i386"; fail=1; }

system_dlls=" kernel32.dll user32.dll gdi32.dll shell32.dll ole32.dll msvcrt.dll advapi32.dll comctl32.dll "
while read -r dll; do
  echo "imports: $dll"
  lower=$(tr 'A-Z' 'a-z' <<<"$dll")
  if [[ "$system_dlls" != *" $lower "* ]]; then echo "FAIL: $dll is not a system DLL"; fail=1; fi
done < <(sed -n 's/^\s*DLL Name: //p' <<<"$headers")
exit $fail
