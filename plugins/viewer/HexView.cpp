// The hex view: rows of 16 bytes, scrolled like lines by the text view's
// code, painted here.
#include "ScopedGdi.h"
#include "View.h"

namespace pell::viewer {

uint32_t RowCount(const View& v) { return v.hex ? HexRowCount(v.file.size) : v.file.doc.lines.count; }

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
  int first = area.top / v.cellHeight, last = (area.bottom + v.cellHeight - 1) / v.cellHeight;
  for (int r = first < 0 ? 0 : first; r < last; ++r) {
    RECT row{rc.left, r * v.cellHeight, rc.right, (r + 1) * v.cellHeight};
    uint64_t index = uint64_t(v.top) + uint32_t(r);
    uint32_t n = 0, skip = 0;
    if (index < rows) {
      n = HexRow(v.file.bytes, v.file.size, uint32_t(index), text);
      skip = v.left < n ? v.left : n;
    }
    ExtTextOutW(dc, 0, row.top, ETO_OPAQUE | ETO_CLIPPED, &row, reinterpret_cast<const wchar_t*>(text + skip),
                n - skip, n > skip ? dx : nullptr);
  }
}

}  // namespace pell::viewer
