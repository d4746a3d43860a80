// Text model: a line wrapped into rows of at most so many cells. No window
// code.
#pragma once

#include "Cells.h"

namespace pell::viewer {

// The start of the row after the one that starts at `row`. A row holds the
// cells that fit in `cellsPerRow` columns from its start, but ends after
// its last space rather than cut a word; a word that ends at the edge keeps
// the spaces after it, past the edge; a word longer than a row is cut by
// cells. A cell wider than a whole row takes a row of its own. The line's
// end when the row reaches it.
Cursor NextRowStart(const Line& line, Cursor row, uint32_t cellsPerRow);
// The same, reading no character that starts at or past byte `limit`: when
// the row would, `cut` is set and the answer is not the row's.
Cursor NextRowStartWithin(const Line& line, Cursor row, uint32_t cellsPerRow, uint32_t limit, bool* cut);

// The starts of at most `max` rows from the row that starts at `from` on;
// returns how many were written. Every cell lies in exactly one row; an
// empty line is one row.
uint32_t WrapBreaks(const Line& line, uint32_t cellsPerRow, Cursor from, Cursor* out, uint32_t max);

// Rows the line takes (at least one).
uint32_t RowsOfLine(const Line& line, uint32_t cellsPerRow);

}  // namespace pell::viewer
