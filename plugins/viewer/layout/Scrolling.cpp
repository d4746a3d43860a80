// Scrolling and the window's geometry; the index follows what the view needs.
#include "Scrolling.h"

#include <climits>

#include "Cells.h"
#include "Rows.h"
#include "WrapRows.h"

namespace pell::viewer {

namespace {

int64_t Clamp(int64_t x, int64_t hi) { return x < 0 ? 0 : x > hi ? hi : x; }

// Indexes as far as a view from (top, left) needs, so that the clamps see
// the true ends; the thumb cannot pass what is known.
void Reach(Layout& l, int64_t top, int64_t left) {
  Document& doc = *l.doc;
  if (l.hex || IndexComplete(doc)) return;
  uint32_t before = doc.lines.count;
  if (top > MaxTop(l)) {
    int64_t last = top + l.rows - 1;
    EnsureLine(doc, last < int64_t(kNone) ? uint32_t(last) : kNone - 1);
  }
  ExtendIndexWhile(doc, [&] {
    uint32_t widest = KnownWidth(doc);
    if (widest > l.width) l.width = widest;
    return left > MaxLeft(l);
  });
  TakeGrowth(l, before);
}

}  // namespace

void ScrollTo(Layout& l, int64_t top, int64_t left) {
  Reach(l, top, left);
  uint32_t t = uint32_t(Clamp(top, MaxTop(l)));
  uint32_t lf = uint32_t(Clamp(left, MaxLeft(l)));
  if (t == l.top && lf == l.left) return;
  l.damage.bars |= (t != l.top ? kVert : 0) | (lf != l.left ? kHorz : 0);
  l.damage.movedRows += int64_t(l.top) - t;
  l.damage.movedCols += int64_t(l.left) - lf;
  l.top = t;
  l.left = lf;
}

// As many bytes a hex row as its window shows whole, the top row on the
// byte it showed.
void FitHexRows(Layout& l) {
  if (!l.hex) return;
  uint32_t per = HexBytesPerRow(l.cols);
  l.width = HexRowWidth(per);
  if (per == l.hexPerRow) return;
  l.top = l.top * l.hexPerRow / per;
  l.hexPerRow = per;
  l.damage.fromRow = 0;
}

void SetGeometry(Layout& l, uint32_t rows, uint32_t cols) {
  l.rows = rows > 1 ? rows : 1;
  l.cols = cols > 1 ? cols : 1;
  FitHexRows(l);
  Reach(l, l.top, l.left);
  Rewrap(l);
  uint32_t t = uint32_t(Clamp(l.top, MaxTop(l))), lf = uint32_t(Clamp(l.left, MaxLeft(l)));
  if (t != l.top || lf != l.left) {
    l.top = t;
    l.left = lf;
    l.damage.fromRow = 0;
  }
  l.damage.bars |= kBoth;
}

void Rewrap(Layout& l) {
  Wrapping& w = l.wrap;
  if (!w.on || l.hex || (w.firstRow && w.cellsPerRow == l.cols)) return;
  FileOffset byte = w.firstRow ? TopByte(l) : l.doc->bom;
  CompleteIndex(l);
  if (!BuildWrapRows(w, *l.doc, l.page, l.cols, l.progress)) {
    FreeWrapRows(w);
    w.on = false;
    return;
  }
  l.top = RowOfOffset(l, byte);
  l.left = 0;
  // Every row shows other cells now, not only those a bigger window uncovers.
  l.damage.fromRow = 0;
  l.damage.bars |= kBoth;
}

void RevealRange(Layout& l, FileOffset from, FileOffset to, uint32_t context) {
  const Document& doc = *l.doc;
  if (!doc.lines.count && !l.hex) return;
  uint32_t row = RowOfOffset(l, from);
  int64_t top = l.top, left = l.left;
  int64_t around = context < (l.rows - 1) / 2 ? context : (l.rows - 1) / 2;
  if (row < l.top + around) top = row - around;
  if (row + around >= int64_t(l.top) + l.rows) top = row + around - l.rows + 1;
  if (!l.wrap.on && !l.hex) {
    FileOffset base = LineStart(doc, row);
    Cursor a = CellOfOffset(l, row, from - base < kNone ? uint32_t(from - base) : kNone);
    Cursor b = to > from ? CellOfOffset(l, row, to - base < kNone ? uint32_t(to - base) : kNone, a) : a;
    uint32_t endCol = b.column > a.column ? b.column : a.column + 1;
    if (endCol > l.width) {
      // Tabs in a long line can reach past the width the index knows.
      l.width = endCol;
      SetGeometry(l, l.rows, l.cols);
    }
    if (endCol > l.left + l.cols) left = int64_t(endCol) - l.cols;
    if (a.column < left) left = a.column;
  }
  ScrollTo(l, top, left);
}

uint32_t LeftShowingEnd(Layout& l, uint32_t row) {
  if (l.hex || l.wrap.on || row >= l.doc->lines.count) return 0;
  // A file of one line is as wide as that line: no walk over it again.
  uint32_t end = l.doc->lines.count == 1 && IndexComplete(*l.doc) ? l.doc->lines.widest : ColumnsOfLine(l, row);
  return end > l.cols ? end - l.cols : 0;
}

void CoverOpenLine(Layout& l) {
  Document& doc = *l.doc;
  if (l.hex) return;
  uint32_t before = doc.lines.count;
  uint32_t cells = RowCells(l);
  uint32_t past = l.left < kNone - cells - 1 ? l.left + cells + 1 : kNone;
  ExtendIndexWhile(doc, [&] {
    uint32_t open = doc.lines.count;
    if (open < l.top || open - l.top > l.rows) return false;
    RowSpan s = RowAt(l, open);
    return s.partLast && SeekColumn(s.text, past, s.start).offset >= s.text.size;
  });
  TakeGrowth(l, before);
}

namespace {

// A range past what a bar's int holds (a line of more than 2 G columns) in
// units of 2^shift; at the far end the thumb is at the bar's last page.
BarRange Scaled(uint32_t max, uint32_t page, uint32_t pos) {
  BarRange r{max, page, pos};
  while ((max >> r.shift) > uint32_t(INT_MAX)) ++r.shift;
  if (!r.shift) return r;
  r.max = max >> r.shift;
  r.page = page >> r.shift ? page >> r.shift : 1;
  r.pos = uint64_t(pos) + page > max ? r.max - r.page + 1 : pos >> r.shift;
  return r;
}

}  // namespace

BarRange VerticalBar(const Layout& l) {
  uint32_t n = RowCount(l);
  return Scaled(n ? n - 1 : 0, l.rows, l.top);
}

BarRange HorizontalBar(const Layout& l) {
  uint32_t w = WidthOf(l);
  return Scaled(w ? w - 1 : 0, l.cols, l.left);
}

int64_t BarPlace(const Layout& l, bool vert, int pos) {
  BarRange r = vert ? VerticalBar(l) : HorizontalBar(l);
  if (r.shift && pos >= int(r.max - r.page + 1)) return vert ? MaxTop(l) : MaxLeft(l);
  return int64_t(pos) << r.shift;
}

}  // namespace pell::viewer
