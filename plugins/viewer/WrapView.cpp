// Wrapping on the window's side: which line and which cells each row shows,
// and the scroll position kept on the same text when the rows change.
#include <cstdlib>

#include "Search.h"
#include "View.h"
#include "Wrap.h"

namespace pell::viewer {

namespace {

void FreeMarks(RowMarks& m) {
  std::free(m.at);
  m = RowMarks{};
}

bool BuildRows(View& v, uint32_t cellsPerRow) {
  FinishIndex(v);
  const Document& doc = v.file.doc;
  uint32_t* rows = static_cast<uint32_t*>(std::malloc((size_t(doc.lines.count) + 1) * sizeof(uint32_t)));
  if (!rows) return false;
  uint32_t total = 0;
  for (uint32_t i = 0; i < doc.lines.count; ++i) {
    rows[i] = total;
    total += RowsOfLine(LineAt(doc, i, CodePageTable(v)), cellsPerRow);
  }
  rows[doc.lines.count] = total;
  std::free(v.wrap.firstRow);
  v.wrap.firstRow = rows;
  v.wrap.total = total;
  v.wrap.cellsPerRow = cellsPerRow;
  for (WrapResume& r : v.wrap.resume) r = WrapResume{};
  FreeMarks(v.wrap.marks);
  return true;
}

// A walk over a long line passes row `row` at `c`: kept when it extends the
// marks.
void Mark(RowMarks& m, uint32_t index, const Line& line, uint32_t row, Cursor c) {
  if (line.size <= kLongLine || row % kMarkStep) return;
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
WrapResume Nearest(View& v, uint32_t index, uint32_t k, bool byOffset) {
  WrapResume best{index, 0, Cursor{}};
  const WrapResume& r = v.wrap.resume[index % kResumePoints];
  if (r.line == index && (byOffset ? r.at.offset <= k : r.row <= k)) best = r;
  const RowMarks& m = v.wrap.marks;
  if (m.line == index && m.count) {
    uint32_t j = 0;
    if (byOffset) {
      uint32_t lo = 0, hi = m.count;
      while (hi - lo > 1) {
        uint32_t mid = lo + (hi - lo) / 2;
        (m.at[mid].offset <= k ? lo : hi) = mid;
      }
      j = lo;
    } else {
      j = k / kMarkStep < m.count ? k / kMarkStep : m.count - 1;
    }
    if (j * kMarkStep > best.row) best = {index, j * kMarkStep, m.at[j]};
  }
  best.line = index;
  return best;
}

// The start of row `k` of line `index`, from the nearest earlier row a
// walk has reached.
Cursor RowStart(View& v, uint32_t index, const Line& line, uint32_t k) {
  if (k == 0) return Cursor{};
  WrapResume from = Nearest(v, index, k, false);
  uint32_t row = from.row;
  Cursor c = from.at;
  for (; row < k && c.offset < line.size;) {
    c = NextRowStart(line, c, v.wrap.cellsPerRow);
    Mark(v.wrap.marks, index, line, ++row, c);
  }
  v.wrap.resume[index % kResumePoints] = {index, row, c};
  return c;
}

}  // namespace

uint32_t TopByte(View& v) {
  if (v.hex) return v.top * kHexRowBytes;
  RowSpan s = RowAt(v, v.top);
  // Below the last line (an empty file): the end.
  if (s.line == kNone) return v.file.size;
  return v.file.doc.lines.starts[s.line] + (v.wrap.on ? s.start.offset : 0);
}

void FreeWrap(View& v) {
  std::free(v.wrap.firstRow);
  v.wrap.firstRow = nullptr;
  v.wrap.total = 0;
  v.wrap.cellsPerRow = 0;
  FreeMarks(v.wrap.marks);
}

void Rewrap(View& v) {
  if (!v.wrap.on || v.hex || (v.wrap.firstRow && v.wrap.cellsPerRow == v.cols)) return;
  uint32_t byte = v.wrap.firstRow ? TopByte(v) : v.file.doc.bom;
  if (!BuildRows(v, v.cols)) {
    FreeWrap(v);
    v.wrap.on = false;
    return;
  }
  v.top = RowOfOffset(v, byte);
  v.left = 0;
}

void SetWrap(View& v, bool on) {
  if (on == v.wrap.on) return;
  if (v.hex) {
    // The rows are counted when the text shows again.
    FreeWrap(v);
    v.wrap.on = on;
    return;
  }
  uint32_t byte = TopByte(v);
  if (on) {
    if (!BuildRows(v, v.cols)) return;
    v.wrap.on = true;
    v.left = 0;
  } else {
    FreeWrap(v);
    v.wrap.on = false;
  }
  v.top = RowOfOffset(v, byte);
  OnSize(v);
  InvalidateRect(v.wnd, nullptr, FALSE);
}

RowSpan WrapRowAt(View& v, uint32_t row) {
  RowSpan s;
  const Document& doc = v.file.doc;
  if (row >= v.wrap.total || !doc.lines.count) return s;
  uint32_t index = LastAtOrBefore(v.wrap.firstRow, doc.lines.count, row);
  s.line = index;
  s.text = LineAt(doc, index, CodePageTable(v));
  s.start = RowStart(v, index, s.text, row - v.wrap.firstRow[index]);
  s.firstCol = s.start.column;
  s.end = NextRowStart(s.text, s.start, v.wrap.cellsPerRow);
  if (s.end.offset == s.start.offset) s.end = SeekColumn(s.text, kNone, s.start);  // the empty line
  s.lastOfLine = s.end.offset >= s.text.size;
  return s;
}

uint32_t RowOfOffset(View& v, uint32_t offset) {
  const Document& doc = v.file.doc;
  if (v.hex) return offset / kHexRowBytes;
  FinishIndex(v);
  if (!doc.lines.count) return 0;
  uint32_t index = LineOfOffset(doc, offset);
  if (!v.wrap.on) return index;
  Line line = LineAt(doc, index, CodePageTable(v));
  uint32_t rel = offset - doc.lines.starts[index];
  WrapResume from = Nearest(v, index, rel, true);
  uint32_t row = from.row;
  Cursor c = from.at;
  for (;;) {
    Cursor next = NextRowStart(line, c, v.wrap.cellsPerRow);
    if (next.offset > rel || next.offset >= line.size) break;
    c = next;
    Mark(v.wrap.marks, index, line, ++row, c);
  }
  v.wrap.resume[index % kResumePoints] = {index, row, c};
  return v.wrap.firstRow[index] + row;
}

}  // namespace pell::viewer
