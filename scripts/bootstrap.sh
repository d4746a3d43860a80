#!/usr/bin/env bash
# Installs what the build needs on Debian: for running the program (the
# cross compilers of both widths, Python for the icon, Wine for both, Xvfb,
# ImageMagick for the screenshot), for the tests besides (GoogleTest's
# sources, the X tools, clang and lld of the native helpers, fuzzers and the
# second build, unzip, and the locales the tests run Wine in), or for
# scripts/gen-cell-widths.py (Python and the Unicode character database).
# Usage: scripts/bootstrap.sh [run|test|cells]   (test when not given)
# Safe to run again: it does nothing when everything is present.
set -euo pipefail

# Both widths: the 64-bit cross compiler of the same thread model as the
# 32-bit one the toolchain files pick, and Wine for both.
run_packages=(cmake make python3 g++-mingw-w64-i686 g++-mingw-w64-x86-64-win32 wine wine32:i386 wine64 xvfb xauth
              imagemagick)
# DejaVu: fonts with Hebrew and Arabic, which the viewer draws from when its
# own font lacks them.
test_packages=(googletest xdotool libx11-dev gcc clang lld libclang-rt-14-dev unzip locales fonts-dejavu-core)
cells_packages=(python3 unicode-data)
# Wine takes its ANSI code page from the locale: 1251, 1253, 932 and 936.
test_locales=(ru_RU el_GR ja_JP zh_CN)
case "${1:-test}" in
  run) wanted=("${run_packages[@]}"); locales=() ;;
  test) wanted=("${run_packages[@]}" "${test_packages[@]}"); locales=("${test_locales[@]}") ;;
  cells) wanted=("${cells_packages[@]}"); locales=() ;;
  *) echo "usage: $0 [run|test|cells]" >&2; exit 2 ;;
esac

have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
need=()
for p in "${wanted[@]}"; do
  have_pkg "$p" || need+=("$p")
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#need[@]} -gt 0 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

# UTF-8, so that Wine writes the names of any language to the Linux side.
have_locale() { locale -a 2>/dev/null | grep -qix "$1.utf-\?8"; }
for l in "${locales[@]}"; do
  have_locale "$l" || $SUDO localedef -i "$l" -c -f UTF-8 "$l.UTF-8"
done
