// Wrapping a line into rows, by cells.
#include "Wrap.h"

#include <cstring>

namespace pell::viewer {

Cursor NextRowStart(const Line& line, Cursor row, uint32_t cellsPerRow) {
  if (row.offset >= line.size) return row;
  Cursor next = SeekColumn(line, row.column + (cellsPerRow ? cellsPerRow : 1), row);
  if (next.offset == row.offset) {
    // A cell wider than the row: it alone, with the marks that follow it.
    next = NextCell(line, row);
    for (Cursor after = NextCell(line, next); after.offset != next.offset && after.column == next.column;
         after = NextCell(line, next))
      next = after;
  }
  return next;
}

uint32_t WrapBreaks(const Line& line, uint32_t cellsPerRow, Cursor from, Cursor* out, uint32_t max) {
  uint32_t n = 0;
  Cursor c = from;
  while (n < max) {
    out[n++] = c;
    c = NextRowStart(line, c, cellsPerRow);
    if (c.offset >= line.size) break;
  }
  return n;
}

uint32_t RowsOfLine(const Line& line, uint32_t cellsPerRow) {
  // No cell but a tab takes more columns than it has bytes (a wide character
  // has two bytes or more).
  if (line.size <= cellsPerRow && !std::memchr(line.bytes, '\t', line.size)) return 1;
  uint32_t rows = 1;
  for (Cursor c = NextRowStart(line, Cursor{}, cellsPerRow); c.offset < line.size;
       c = NextRowStart(line, c, cellsPerRow))
    ++rows;
  return rows;
}

}  // namespace pell::viewer
