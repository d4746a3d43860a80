// Wrapping on the window's side: which line and which cells each row shows,
// and the scroll position kept on the same text when the rows change.
#include <cstdlib>

#include "Search.h"
#include "View.h"
#include "Wrap.h"

namespace pell::viewer {

namespace {

// The first byte the top row shows, to find it again after rewrapping.
uint32_t TopByte(View& v) {
  RowSpan s = RowAt(v, v.top);
  if (s.line == kNone) return v.file.doc.size;
  return v.file.doc.lines.starts[s.line] + (v.wrap.on ? s.start.offset : 0);
}

bool BuildRows(View& v, uint32_t cellsPerRow) {
  const Document& doc = v.file.doc;
  uint32_t* rows = static_cast<uint32_t*>(std::malloc((size_t(doc.lines.count) + 1) * sizeof(uint32_t)));
  if (!rows) return false;
  uint32_t total = 0;
  for (uint32_t i = 0; i < doc.lines.count; ++i) {
    rows[i] = total;
    total += RowsOfLine(LineAt(doc, i, AnsiTable()), cellsPerRow);
  }
  rows[doc.lines.count] = total;
  std::free(v.wrap.firstRow);
  v.wrap.firstRow = rows;
  v.wrap.total = total;
  v.wrap.cellsPerRow = cellsPerRow;
  for (WrapResume& r : v.wrap.resume) r = WrapResume{};
  return true;
}

// The start of row `k` of line `index`, from the nearest earlier row a
// walk has reached.
Cursor RowStart(View& v, uint32_t index, const Line& line, uint32_t k) {
  if (k == 0) return Cursor{};
  WrapResume& r = v.wrap.resume[index % kResumePoints];
  uint32_t row = 0;
  Cursor c;
  if (r.line == index && r.row <= k) {
    row = r.row;
    c = r.at;
  }
  for (; row < k && c.offset < line.size; ++row) c = NextRowStart(line, c, v.wrap.cellsPerRow);
  r = {index, row, c};
  return c;
}

uint32_t LineOfRow(const Wrapping& w, uint32_t lines, uint32_t row) {
  uint32_t lo = 0, hi = lines;
  while (hi - lo > 1) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (w.firstRow[mid] <= row)
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

}  // namespace

void FreeWrap(View& v) {
  std::free(v.wrap.firstRow);
  v.wrap.firstRow = nullptr;
  v.wrap.total = 0;
  v.wrap.cellsPerRow = 0;
}

void Rewrap(View& v) {
  if (!v.wrap.on || (v.wrap.firstRow && v.wrap.cellsPerRow == v.cols)) return;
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
  uint32_t index = LineOfRow(v.wrap, doc.lines.count, row);
  s.line = index;
  s.text = LineAt(doc, index, AnsiTable());
  s.start = RowStart(v, index, s.text, row - v.wrap.firstRow[index]);
  s.firstCol = s.start.column;
  s.end = NextRowStart(s.text, s.start, v.wrap.cellsPerRow);
  if (s.end.offset == s.start.offset) s.end = SeekColumn(s.text, kNone, s.start);  // the empty line
  s.lastOfLine = s.end.offset >= s.text.size;
  return s;
}

uint32_t RowOfOffset(View& v, uint32_t offset) {
  const Document& doc = v.file.doc;
  if (!doc.lines.count) return 0;
  uint32_t index = LineOfOffset(doc, offset);
  if (!v.wrap.on) return index;
  Line line = LineAt(doc, index, AnsiTable());
  uint32_t rel = offset - doc.lines.starts[index];
  WrapResume& r = v.wrap.resume[index % kResumePoints];
  uint32_t row = 0;
  Cursor c;
  if (r.line == index && r.at.offset <= rel) {
    row = r.row;
    c = r.at;
  }
  for (;;) {
    Cursor next = NextRowStart(line, c, v.wrap.cellsPerRow);
    if (next.offset > rel || next.offset >= line.size) break;
    c = next;
    ++row;
  }
  r = {index, row, c};
  return v.wrap.firstRow[index] + row;
}

}  // namespace pell::viewer
