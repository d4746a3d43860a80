// The columns a character and a stretch of a line take, and the decoding
// step under them: below the line index, which counts the cells of the
// lines it finds.
#pragma once

#include "Text.h"

namespace pell::viewer {

// Cells a character takes: none for combining and format characters, two
// for East Asian wide and full-width ones, else one.
uint32_t CellsOf(uint32_t cp);

// What a character is shown as: controls as a dot, a tab as itself.
uint32_t DisplayedAs(uint32_t cp);

// One character of a line: what to show ('\t' for a tab) and its bytes.
struct Step {
  uint32_t cp;
  uint32_t len;
};
// The character at byte `off` of the line (below its size).
Step NextStep(const Line& l, uint32_t off);
// Units from `off` on, at most `max`, that each take one column and need no
// decoding to say so: most of a line in most files.
uint32_t PlainRun(const Line& l, uint32_t off, uint32_t max);
// Cells a character takes at column `col`: a tab reaches the next stop.
inline uint32_t CellWidth(uint32_t cp, uint32_t col) { return cp == '\t' ? kTabWidth - col % kTabWidth : CellsOf(cp); }

// The cell that holds byte `offset` of the line, searched forward from
// `from` (a cell start); the line's end when the offset is past it.
Cursor SeekOffset(const Line& line, uint32_t offset, Cursor from);

// Each byte the character of the same number, one cell each: how the index
// counts 8-bit text when it is given no code page.
const CodePage* BytePage();

}  // namespace pell::viewer
