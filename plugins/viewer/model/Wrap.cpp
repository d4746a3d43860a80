// Wrapping a line into rows, by words where a row has a space, else by cells.
#include "Wrap.h"

#include <cstring>

#include "Units.h"

namespace pell::viewer {

namespace {

// A space is one byte or unit in every encoding, and no part of another
// character: no trail byte of a double-byte code page is below 0x40.
bool SpaceAt(const Line& line, uint32_t offset) {
  if (IsWide(line.encoding)) return offset + 2 <= line.size && Unit16(line.bytes + offset, line.encoding) == ' ';
  return line.bytes[offset] == ' ';
}

}  // namespace

Cursor NextRowStart(const Line& line, Cursor row, uint32_t cellsPerRow) {
  return NextRowStartWithin(line, row, cellsPerRow, line.size, nullptr);
}

Cursor NextRowStartWithin(const Line& line, Cursor row, uint32_t cellsPerRow, uint32_t limit, bool* cut) {
  if (row.offset >= line.size) return row;
  Cursor next = SeekColumnWithin(line, row.column + (cellsPerRow ? cellsPerRow : 1), row, limit);
  if (next.offset >= limit && limit < line.size) {
    *cut = true;
    return next;
  }
  if (next.offset == row.offset) {
    // A cell wider than the row: it alone, with the marks that follow it.
    next = NextCell(line, row);
    for (Cursor after;
         next.offset < limit && (after = NextCell(line, next)).offset != next.offset && after.column == next.column;)
      next = after;
    if (next.offset >= limit && limit < line.size) *cut = true;
    return next;
  }
  if (next.offset >= line.size) return next;
  // A word that ends at the edge keeps the spaces after it, past the edge.
  if (SpaceAt(line, next.offset)) {
    while (next.offset < limit && SpaceAt(line, next.offset)) next = NextCell(line, next);
    if (next.offset >= limit && limit < line.size) *cut = true;
    return next;
  }
  // Else the row ends after its last space; a word longer than a row is cut.
  uint32_t unit = IsWide(line.encoding) ? 2 : 1;
  for (uint32_t at = next.offset; at > row.offset;) {
    at -= unit;
    if (SpaceAt(line, at)) return SeekOffset(line, at + unit, row);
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
