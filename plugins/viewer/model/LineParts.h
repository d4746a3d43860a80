// A line longer than a view, read a part at a time: a part is the bytes one
// span holds from a cell of the line on, and walks over the line go from
// part to part, each stopping short of a character its part may cut, so
// that they answer as a walk over the whole line would. Marks of the cells
// a walk passed, every so many bytes, let the next walk start near its goal.
#pragma once

#include "Cells.h"

namespace pell::viewer {

inline constexpr uint32_t kPartMarkStep = 1u << 20;

// Cells of one line a walk reached: at[j] is the first cell at or past byte
// j * step of it; `count` of them known, from the line's start on.
struct PartMarks {
  uint32_t line = kNone;
  uint32_t size = 0;  // of the line they were made in: an open line grows
  uint32_t step = kPartMarkStep;
  Cursor* at = nullptr;
  uint32_t count = 0, cap = 0;
};
void FreePartMarks(PartMarks& m);

// What a walk over one line reads: the document, the line and the marks to
// use and extend (may be null). Cursors are of the whole line.
struct LongLine {
  const Document* doc;
  LineExtent extent;
  const CodePage* page;
  PartMarks* marks;
};

// One part of the line, from byte `start` of it.
struct LinePiece {
  uint32_t partStart = 0;
  Line text{};
  bool last = true;  // it runs to the line's end
};
LinePiece PieceAt(const LongLine& l, uint32_t partStart);

// As SeekColumn, SeekOffset and NextRowStart over the whole line.
Cursor LongSeekColumn(const LongLine& l, uint32_t col, Cursor from);
Cursor LongSeekOffset(const LongLine& l, uint32_t offset, Cursor from);
// `piece` is kept between calls, so that a walk row by row reads a part
// while its rows lie in it.
Cursor LongNextRowStart(const LongLine& l, LinePiece& piece, Cursor row, uint32_t cellsPerRow);

}  // namespace pell::viewer
