// The hex view: rows of 16 bytes, scrolled like lines by the text view's
// code, painted here.
#include "Scoped.h"
#include "View.h"

namespace pell::viewer {

namespace {

// Columns [from, to) of a row's text in the selection's colours.
void Highlight(const View& v, HDC dc, const RECT& row, const char16_t* text, uint32_t n, const INT* dx,
               uint32_t from, uint32_t to) {
  // Both limits count columns of the whole row, so they are cut to the n characters it has and to
  // those not scrolled off at the left. With v.left at 5, columns 3 to 8 become 5 to 8, drawn from
  // x = 0.
  if (to > n) to = n;
  if (from < v.left) from = v.left;
  if (from >= to) return;
  RECT cells{int(from - v.left) * v.cellWidth, row.top, int(to - v.left) * v.cellWidth, row.bottom};
  ExtTextOutW(dc, cells.left, row.top, ETO_OPAQUE | ETO_CLIPPED, &cells, reinterpret_cast<const wchar_t*>(text + from),
              to - from, dx);
}

// The selected bytes of row `index`, in its hex digits and its characters.
void PaintSelectedBytes(const View& v, HDC dc, uint32_t index, const RECT& row, const char16_t* text, uint32_t n,
                        const INT* dx) {
  uint32_t selFrom = v.sel.anchor < v.sel.caret ? v.sel.anchor : v.sel.caret;
  uint32_t selTo = v.sel.anchor < v.sel.caret ? v.sel.caret : v.sel.anchor;
  uint32_t start = index * kHexRowBytes, end = start + kHexRowBytes;
  if (end > v.file.size) end = v.file.size;
  // Both ranges are half open. Past this test selTo lies above start, so b is at least 1 and b - 1
  // cannot wrap.
  if (selTo <= start || selFrom >= end) return;
  uint32_t a = (selFrom > start ? selFrom : start) - start, b = (selTo < end ? selTo : end) - start;
  COLORREF text0 = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  COLORREF back0 = SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
  // With row 2 starting at byte 32, a selection from 35 to 40 gives a = 3 and b = 8: the colours
  // run from byte 3 through both digits of byte 7.
  Highlight(v, dc, row, text, n, dx, HexDigitsColumn(a), HexDigitsColumn(b - 1) + 2);
  Highlight(v, dc, row, text, n, dx, HexCharColumn(a), HexCharColumn(b - 1) + 1);
  SetTextColor(dc, text0);
  SetBkColor(dc, back0);
}

}  // namespace

void PaintHex(View& v) {
  scoped::PaintDc dc(v.wnd);
  scoped::Selection font(dc, v.font);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  RECT rc;
  GetClientRect(v.wnd, &rc);
  char16_t text[kHexRowWidth];
  INT dx[kHexRowWidth];
  for (INT& d : dx) d = v.cellWidth;
  uint32_t rows = RowCount(v);
  const RECT& area = dc.Area();
  // The top rounds down and the bottom up, so partly exposed rows are included: with cells 16
  // high, an area from 20 to 50 gives rows 1 to 3.
  int first = area.top / v.cellHeight, last = (area.bottom + v.cellHeight - 1) / v.cellHeight;
  for (int r = first < 0 ? 0 : first; r < last; ++r) {
    RECT row{rc.left, r * v.cellHeight, rc.right, (r + 1) * v.cellHeight};
    // Summed in 64 bits, so that a large top cannot wrap round to a row that exists.
    uint64_t index = uint64_t(v.top) + uint32_t(r);
    uint32_t n = 0, skip = 0;
    if (index < rows) {
      n = HexRow(v.file.bytes, v.file.size, uint32_t(index), text);
      skip = v.left < n ? v.left : n;
    }
    // For rows past the end n stays 0, and the call just fills them with the background.
    ExtTextOutW(dc, 0, row.top, ETO_OPAQUE | ETO_CLIPPED, &row, reinterpret_cast<const wchar_t*>(text + skip),
                n - skip, n > skip ? dx : nullptr);
    if (index < rows) PaintSelectedBytes(v, dc, uint32_t(index), row, text, n, dx);
  }
}

}  // namespace pell::viewer
