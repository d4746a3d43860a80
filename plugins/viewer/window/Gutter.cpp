// The gutter: each line's number on its first row, right-aligned to the
// widest number known so far.
#include "Gutter.h"

#include "LineNumbers.h"
#include "Margins.h"
#include "Screen.h"
#include "Settings.h"
#include "Sync.h"

namespace pell::viewer {

void PaintGutter(const View& v, HDC dc, uint32_t first, uint32_t last) {
  int width = GutterWidth(v);
  if (!width) return;
  COLORREF fg = SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  wchar_t label[16];
  for (uint32_t r = first; r < last; ++r) {
    RECT cell{0, int(r) * v.cellHeight, width, int(r + 1) * v.cellHeight};
    const ShownRow* s = ShownRowAt(v.layout, r);
    // A wrapped line is numbered on its first row only.
    bool numbered = s && s->span.line != kNone && (!v.layout.wrap.on || s->span.start.offset == 0);
    uint32_t n = numbered ? GutterLabel(s->span.line, v.gutterCells, label) : 0;
    ExtTextOutW(dc, 0, cell.top, ETO_OPAQUE | ETO_CLIPPED, &cell, label, n, nullptr);
  }
  SetTextColor(dc, fg);
}

void UserTogglesGutter(View& v) {
  v.gutter = !v.gutter;
  SaveSetting(kGutterSetting, v.gutter ? 1 : 0);
  FitGutter(v);
  Resize(v, true);
  InvalidateRect(v.wnd, nullptr, FALSE);
}

}  // namespace pell::viewer
