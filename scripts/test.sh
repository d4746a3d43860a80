#!/usr/bin/env bash
# Builds everything and runs every test under Wine in a virtual X display;
# the whole suite then runs scripts/second-builds.sh (clang, and undefined
# behaviour trapped).
# Usage: scripts/test.sh [ctest arguments...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PELL_BUILD_DIR:-$root/build}"
source "$root/scripts/source-date.sh"

nice bash "$root/scripts/build.sh"

# As many desktops as tests run side by side, each a display and a copy of
# the prefix of its own (scripts/desktop.sh).
bash "$root/scripts/session.sh" --virtual "$build/wine-prefix" \
  bash "$root/scripts/desktop.sh" --resources "$build/desktops.json" "$build/wine-prefix" "$@"

# CTest hands the desktops of that resource file out to the tests.
bash "$root/scripts/session.sh" --virtual "$build/wine-prefix" \
  ctest --test-dir "$build" --output-on-failure --timeout 600 --resource-spec-file "$build/desktops.json" "$@"

# The whole suite goes on with the clang and the sanitizer builds; a chosen
# subset (-R, -E, -L, -I) does not.
for a in "$@"; do
  case "$a" in -R|-E|-L|-LE|-I|--tests-regex|--exclude-regex|--label-regex|--label-exclude) exit 0 ;; esac
done
parallel=()
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    -j|--parallel) parallel+=("${args[i]}" "${args[i + 1]:-}"); i=$((i + 1)) ;;
    -j*|--parallel=*) parallel+=("${args[i]}") ;;
  esac
done
exec bash "$root/scripts/second-builds.sh" "${parallel[@]}"
