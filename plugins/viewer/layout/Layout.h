// The layout of one view: which line and which cells each row of the window
// shows, in text, wrapped and hex, and where the view stands. No window code:
// the window gives the geometry and draws what the layout says; a change
// that the window must show is gathered as damage for it to take.
#pragma once

#include "Document.h"
#include "Hex.h"
#include "LineParts.h"

namespace pell::viewer {

// Lines longer than this keep where the last paint stopped, so that paging
// through a one-line file does not walk it from its start again.
inline constexpr uint32_t kLongLine = 4096;
inline constexpr int kResumePoints = 8;
// Cells a row renders at most.
inline constexpr uint32_t kMaxCells = 1024;

// Where the last paint of a long line began its cells.
struct ResumePoint {
  uint32_t line = kNone;
  Cursor at;
};

// A row of a wrapped line that a paint or a walk reached, to resume from.
struct WrapResume {
  uint32_t line = kNone, row = 0;
  Cursor at;
};

// Starts of every kMarkStep-th row of one long line, as walks found them,
// so that going back up a wrapped long line does not walk it from its start.
inline constexpr uint32_t kMarkStep = 1024;
struct RowMarks {
  uint32_t line = kNone;
  Cursor* at = nullptr;  // at[j]: the start of row j * kMarkStep; `count` known
  uint32_t count = 0, cap = 0;
};

// Rows of the lines while wrapping: firstRow[i] is line i's first row.
struct Wrapping {
  bool on = false;
  uint32_t cellsPerRow = 0;
  uint32_t* firstRow = nullptr;  // lines + 1 entries
  uint32_t total = 0;
  WrapResume resume[kResumePoints];
  RowMarks marks;
};

// What one row of the window shows.
// A line longer than a view shows a part of it from the row's first cell:
// its cursors' offsets are then from `partStart`, their columns the line's.
struct RowSpan {
  uint32_t line = kNone;  // kNone: below the last row
  Line text{};
  Cursor start;           // the row's first cell (no wrap: the cell at the left edge)
  uint32_t firstCol = 0;  // the column at the window's left edge
  Cursor end;             // wrap: the next row's start; no wrap: the end of `text`
  bool lastOfLine = true;
  uint32_t partStart = 0;  // the byte of the line `text` begins at
  bool partLast = true;    // `text` runs to the line's end
};

// A row as a paint draws it: its span and its rendered text, `cells[i]`
// the cells unit i takes.
struct ShownRow {
  RowSpan span;
  const char16_t* text = nullptr;
  const uint8_t* cells = nullptr;  // null: one cell each (hex)
  uint32_t units = 0;
};

enum Bars : uint8_t { kVert = 1, kHorz = 2, kBoth = 3 };

// What the window must do to show the layout's changes.
struct Damage {
  uint8_t bars = 0;                      // scroll bars whose range or position changed
  uint32_t fromRow = kNone;              // rows of the window from this one down show something new
  int64_t movedRows = 0, movedCols = 0;  // the view moved: the picture can be scrolled
};

struct Layout {
  Document* doc = nullptr;            // the window's; the layout grows its index
  const CodePage* page = nullptr;     // how 8-bit text is read
  bool hex = false;                   // rows of bytes instead of lines
  uint32_t hexPerRow = kHexRowBytes;  // bytes a hex row shows, as many as fit whole
  uint32_t top = 0, left = 0;
  uint32_t rows = 1, cols = 1;  // whole rows and columns that fit
  uint32_t width = 0;           // columns of the widest line known
  ResumePoint resume[kResumePoints];
  PartMarks partMarks;  // of the latest line longer than a view walked over
  Wrapping wrap;
  Damage damage;  // since the window last took it
  // Told how far the rows of every line are counted, when wrapping a large
  // file holds the window; null for no word.
  const TaskProgress* progress = nullptr;
  // The rows the next paint draws: window rows [shownFrom, shownFrom + shownCount).
  ShownRow* shown = nullptr;
  char16_t* shownText = nullptr;
  uint8_t* shownCells = nullptr;
  uint32_t shownFrom = 0, shownCount = 0, shownCap = 0, shownStride = 0;
};

}  // namespace pell::viewer
