// Rows of wrapped lines: which line and which cells each row shows.
#include "WrapRows.h"

#include <cstdlib>

#include "Wrap.h"

namespace pell::viewer {

namespace {

constexpr uint32_t kWrapReportLines = 1u << 16;

void FreeMarks(RowMarks& m) {
  std::free(m.at);
  m = RowMarks{};
}

// A walk over a long line passes row `row` at `c`: kept when it extends the
// marks.
void Mark(RowMarks& m, uint32_t index, uint32_t lineSize, uint32_t row, Cursor c) {
  if (lineSize <= kLongLine || row % kMarkStep) return;
  if (m.line != index) {
    m.line = index;
    m.count = 0;
  }
  if (row / kMarkStep != m.count + (m.count ? 0 : 1)) return;
  if (m.count + 2 > m.cap) {
    uint32_t cap = m.cap ? m.cap * 2 : 64;
    Cursor* grown = static_cast<Cursor*>(std::realloc(m.at, cap * sizeof(Cursor)));
    if (!grown) return;
    m.at = grown;
    m.cap = cap;
  }
  if (!m.count) m.at[m.count++] = Cursor{};
  m.at[m.count++] = c;
}

// The latest known row start of line `index` at or before row `k` (or, with
// byOffset, at or before byte `k`): the resume point or a mark.
WrapResume Nearest(const Wrapping& w, uint32_t index, uint32_t k, bool byOffset) {
  WrapResume best{index, 0, Cursor{}};
  const WrapResume& r = w.resume[index % kResumePoints];
  if (r.line == index && (byOffset ? r.at.offset <= k : r.row <= k)) best = r;
  const RowMarks& m = w.marks;
  if (m.line == index && m.count) {
    uint32_t j = byOffset                  ? LastAtOrBefore(m.at, m.count, k, [](const Cursor& c) { return c.offset; })
                 : k / kMarkStep < m.count ? k / kMarkStep
                                           : m.count - 1;
    if (j * kMarkStep > best.row) best = {index, j * kMarkStep, m.at[j]};
  }
  best.line = index;
  return best;
}

// Steps from row to row of a line: over the line itself, or over parts of
// a line longer than a view.
struct RowWalk {
  Line whole;
  LongLine parts;
  LinePiece piece;
  bool inParts;
  uint32_t size;
  Cursor Next(Cursor c, uint32_t cellsPerRow) {
    return inParts ? LongNextRowStart(parts, piece, c, cellsPerRow) : NextRowStart(whole, c, cellsPerRow);
  }
};

RowWalk WalkOf(const Document& doc, const CodePage* page, uint32_t index) {
  LineExtent e = ExtentOf(doc, index);
  Line text = LinePart(doc, e, 0, page);
  return {text, {&doc, e, page, nullptr}, LinePiece{}, text.size < e.size, e.size};
}

// The start of row `k` of the line, from the nearest earlier row a walk
// has reached.
Cursor RowStart(Wrapping& w, uint32_t index, RowWalk& line, uint32_t k) {
  if (k == 0) return Cursor{};
  WrapResume from = Nearest(w, index, k, false);
  uint32_t row = from.row;
  Cursor c = from.at;
  for (; row < k && c.offset < line.size;) {
    c = line.Next(c, w.cellsPerRow);
    Mark(w.marks, index, line.size, ++row, c);
  }
  w.resume[index % kResumePoints] = {index, row, c};
  return c;
}

}  // namespace

bool BuildWrapRows(Wrapping& w, const Document& doc, const CodePage* page, uint32_t cellsPerRow,
                   const TaskProgress* progress) {
  uint32_t* rows = static_cast<uint32_t*>(std::malloc((size_t(doc.lines.count) + 1) * sizeof(uint32_t)));
  if (!rows) return false;
  uint32_t total = 0;
  RowMarks marks;
  for (uint32_t i = 0; i < doc.lines.count; ++i) {
    if (progress && i % kWrapReportLines == 0) progress->report(progress->context, i, doc.lines.count);
    rows[i] = total;
    RowWalk line = WalkOf(doc, page, i);
    if (!line.inParts) {
      total += RowsOfLine(line.whole, cellsPerRow);
      continue;
    }
    // A line longer than a view is walked row by row once: its marks make
    // any row of it near to reach.
    uint32_t n = 1;
    for (Cursor c = line.Next(Cursor{}, cellsPerRow); c.offset < line.size; c = line.Next(c, cellsPerRow))
      Mark(marks, i, line.size, n++, c);
    total += n;
  }
  rows[doc.lines.count] = total;
  std::free(w.firstRow);
  w.firstRow = rows;
  w.total = total;
  w.cellsPerRow = cellsPerRow;
  for (WrapResume& r : w.resume) r = WrapResume{};
  FreeMarks(w.marks);
  w.marks = marks;
  return true;
}

void FreeWrapRows(Wrapping& w) {
  std::free(w.firstRow);
  w.firstRow = nullptr;
  w.total = 0;
  w.cellsPerRow = 0;
  FreeMarks(w.marks);
}

RowSpan WrapRowAt(Wrapping& w, const Document& doc, const CodePage* page, uint32_t row) {
  RowSpan s;
  if (row >= w.total || !doc.lines.count) return s;
  uint32_t index = LastAtOrBefore(w.firstRow, doc.lines.count, row);
  s.line = index;
  RowWalk line = WalkOf(doc, page, index);
  s.text = line.whole;
  s.start = RowStart(w, index, line, row - w.firstRow[index]);
  if (line.inParts) {
    // The part from the row's first cell.
    Cursor start = s.start;
    LinePiece p = PieceAt(line.parts, start.offset);
    Cursor next = LongNextRowStart(line.parts, p, start, w.cellsPerRow);
    s.text = p.text;
    s.partStart = p.partStart;
    s.partLast = p.last;
    s.start = {0, start.column};
    s.firstCol = start.column;
    s.end = {next.offset - p.partStart, next.column};
    s.lastOfLine = next.offset >= line.size;
    return s;
  }
  s.firstCol = s.start.column;
  s.end = NextRowStart(s.text, s.start, w.cellsPerRow);
  if (s.end.offset == s.start.offset) s.end = SeekColumn(s.text, kNone, s.start);  // the empty line
  s.lastOfLine = s.end.offset >= s.text.size;
  return s;
}

uint32_t WrapRowOfOffset(Wrapping& w, const Document& doc, const CodePage* page, uint32_t index, FileOffset offset) {
  RowWalk line = WalkOf(doc, page, index);
  FileOffset start = line.parts.extent.lineStart;
  uint32_t rel = offset - start < kNone ? uint32_t(offset - start) : kNone;
  WrapResume from = Nearest(w, index, rel, true);
  uint32_t row = from.row;
  Cursor c = from.at;
  for (;;) {
    Cursor next = line.Next(c, w.cellsPerRow);
    if (next.offset > rel || next.offset >= line.size) break;
    c = next;
    Mark(w.marks, index, line.size, ++row, c);
  }
  w.resume[index % kResumePoints] = {index, row, c};
  return w.firstRow[index] + row;
}

}  // namespace pell::viewer
