// The rows a view scrolls through (lines, their wrapped rows, or rows of
// bytes) and what each shows, as far as the index knows.
#pragma once

#include "Layout.h"

namespace pell::viewer {

uint32_t RowCount(const Layout& l);
uint32_t MaxTop(const Layout& l);
uint32_t MaxLeft(const Layout& l);
// Columns the horizontal range spans: wrapped rows fit the window.
uint32_t WidthOf(const Layout& l);
// Cells a row renders: the whole columns and the one the edge cuts.
uint32_t RowCells(const Layout& l);
// What row `row` shows; below the lines known, the one the index is still
// reading. Long lines remember where the walk to the left edge ended.
RowSpan RowAt(Layout& l, uint32_t row);
// The first byte the top row shows, to find it again when the rows change.
FileOffset TopByte(Layout& l);
// The row that holds byte `offset` of the document; completes the index.
uint32_t RowOfOffset(Layout& l, FileOffset offset);

// The cell of line `line` that holds its byte `rel` (the line's end past
// it), searched on from `from`, and the columns the whole line takes: lines longer than a view are
// walked over in parts.
Cursor CellOfOffset(Layout& l, uint32_t line, uint32_t rel, Cursor from = Cursor{});
uint32_t ColumnsOfLine(Layout& l, uint32_t line);
// The cell of line `line` that holds column `col`.
Cursor CellOfColumn(Layout& l, uint32_t line, uint32_t col);
// The row `s` of an unwrapped line longer than a view with the part from
// `cell` of it (a cursor of the whole line).
RowSpan PartFrom(Layout& l, RowSpan s, Cursor cell);

// The index grew from `linesBefore` lines: the scroll ranges follow it, and
// rows that showed nothing because the index had not reached them are
// damaged. The open line's row showed its known part, which is what the
// whole line shows there.
void TakeGrowth(Layout& l, uint32_t linesBefore);
// Completes the index, for what needs every line: the far ends, wrapped
// rows, a search, the selection's keys and its text.
void CompleteIndex(Layout& l);
// One bounded piece of the index; true once it is complete.
bool IndexStep(Layout& l);

}  // namespace pell::viewer
