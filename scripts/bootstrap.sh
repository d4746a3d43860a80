#!/usr/bin/env bash
# Installs what the build needs on Debian: for running the program (the
# cross compiler, Wine, Xvfb, ImageMagick for the screenshot), and for the
# tests besides (GoogleTest's sources, the X tools and clang of the native
# helpers and fuzzers, zip).
# Usage: scripts/bootstrap.sh [run|test]   (test when not given)
# Safe to run again: it does nothing when everything is present.
set -euo pipefail

run_packages=(cmake make g++-mingw-w64-i686 wine wine32:i386 xvfb xauth imagemagick)
test_packages=(googletest xdotool libx11-dev gcc clang libclang-rt-14-dev zip unzip)
case "${1:-test}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
need=()
for p in "${wanted[@]}"; do
  have_pkg "$p" || need+=("$p")
done

if [ ${#need[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
