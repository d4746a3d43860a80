// A line decoded into display cells: columns, the cells' text, and the
// script a document is written in.
#pragma once

#include "Columns.h"
#include "Document.h"

namespace pell::viewer {

// The script of the document, judged by the characters of its first 64 KiB.
Script ScriptOf(const Document& doc, const CodePage* codePage);

// The cell that holds column `col`, searched forward from `from` (a cell
// start); the line's end when the line is shorter.
Cursor SeekColumn(const Line& line, uint32_t col, Cursor from);
// The same, stopping at the first cell that starts at or past byte `limit`
// when that comes first: a walk over part of a longer line stops before a
// character its part may cut.
Cursor SeekColumnWithin(const Line& line, uint32_t col, Cursor from, uint32_t limit);

// The cell after the one at `at` (the line's end stays where it is).
Cursor NextCell(const Line& line, Cursor at);

// Columns the whole line takes.
uint32_t LineColumns(const Line& line);

// Writes the UTF-16 text of the cells from column `firstCol` on, starting
// the walk at `at` (a cell start at or before `firstCol`): `maxCells` of them
// (one more when a wide character ends the row), fewer when the line ends or
// when marks, which take no cell, fill the buffer. Tabs become spaces, and so
// does the visible half of a wide character cut by `firstCol`. `out` needs
// room for 2 * maxCells + 2 units; `cells`, when given, gets the cells each
// unit takes (the second unit of a surrogate pair none). Returns the units
// written; `end`, when given, gets where the walk stopped.
uint32_t RenderCells(const Line& line, Cursor at, uint32_t firstCol, uint32_t maxCells, char16_t* out,
                     uint8_t* cells = nullptr, Cursor* end = nullptr);

// The UTF-16 text of the cells in bytes [from, to) of the line (cell
// starts), each as shown except that a tab stays a tab. With `out` null
// only counts; `out` needs room for (to - from) units. Returns the units.
uint32_t LineText(const Line& line, uint32_t from, uint32_t to, char16_t* out);

}  // namespace pell::viewer
