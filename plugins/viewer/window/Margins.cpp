// The margins around the rows.
#include "Margins.h"

#include "LineNumbers.h"

namespace pell::viewer {

bool FitGutter(View& v) {
  const Document& doc = v.file.doc;
  // The line the index is still reading has a number too.
  uint32_t lines = doc.lines.count + (IndexComplete(doc) ? 0 : 1);
  uint32_t cells = v.gutter ? GutterCells(lines) : 0;
  if (cells == v.gutterCells) return false;
  v.gutterCells = cells;
  return true;
}

void InvalidateStatusLine(const View& v) {
  if (!v.statusLine || !v.wnd || !IsWindowVisible(v.wnd)) return;
  RECT rc;
  GetClientRect(v.wnd, &rc);
  rc.top = rc.bottom - StatusHeight(v);
  InvalidateRect(v.wnd, &rc, FALSE);
}

}  // namespace pell::viewer
