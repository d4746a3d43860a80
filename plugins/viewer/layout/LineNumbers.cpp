// The gutter's numbers.
#include "LineNumbers.h"

namespace pell::viewer {

uint32_t GutterCells(uint32_t lines) {
  uint32_t digits = 1;
  for (uint32_t n = lines; n >= 10; n /= 10) ++digits;
  return digits + 1;
}

uint32_t GutterLabel(uint32_t line, uint32_t cells, wchar_t* out) {
  uint64_t n = uint64_t(line) + 1;
  uint32_t i = cells;
  out[--i] = L' ';
  while (i > 0) {
    out[--i] = n ? wchar_t(L'0' + n % 10) : L' ';
    n /= 10;
  }
  return cells;
}

}  // namespace pell::viewer
