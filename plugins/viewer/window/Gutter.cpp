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
  if (!width || first >= last) return;
  // One fill for the strip, then the numbers alone: rows past the end and
  // wrapped rows carry none, and each call costs more than its glyphs.
  RECT strip{0, int(first) * v.cellHeight, width, int(last) * v.cellHeight};
  ExtTextOutW(dc, 0, strip.top, ETO_OPAQUE, &strip, nullptr, 0, nullptr);
  int mode = SetBkMode(dc, TRANSPARENT);
  COLORREF fg = SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  wchar_t label[16];
  for (uint32_t r = first; r < last; ++r) {
    const ShownRow* s = ShownRowAt(v.layout, r);
    // A wrapped line is numbered on its first row only.
    bool numbered = s && s->span.line != kNone && (!v.layout.wrap.on || s->span.partStart + s->span.start.offset == 0);
    if (!numbered) continue;
    RECT cell{0, int(r) * v.cellHeight, width, int(r + 1) * v.cellHeight};
    ExtTextOutW(dc, 0, cell.top, ETO_CLIPPED, &cell, label, GutterLabel(s->span.line, v.gutterCells, label), nullptr);
  }
  SetTextColor(dc, fg);
  SetBkMode(dc, mode);
}

void UserTogglesGutter(View& v) {
  v.gutter = !v.gutter;
  SaveSetting(kGutterSetting, v.gutter ? 1 : 0);
  FitGutter(v);
  Resize(v, true);
  InvalidateRect(v.wnd, nullptr, FALSE);
}

}  // namespace pell::viewer
