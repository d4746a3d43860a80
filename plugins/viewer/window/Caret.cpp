// The caret: a place in the text, shown by the system caret.
#include "Caret.h"

#include "Cells.h"
#include "Margins.h"
#include "Rows.h"
#include "Selection.h"

namespace pell::viewer {

namespace {

// The caret's row and its x in the window; false when it is out of view.
bool CaretPixel(View& v, POINT& at) {
  Layout& l = v.layout;
  const Document& doc = v.file.doc;
  if (l.hex || !v.caretPlaced || !doc.lines.count) return false;
  FileOffset caret = v.sel.caret;
  // Unwrapped, a row is a line: no need for the whole index.
  uint32_t row = l.wrap.on ? RowOfOffset(l, caret) : LineOfOffset(doc, caret);
  if (row < l.top || row - l.top >= l.rows) return false;
  RowSpan s = RowAt(l, row);
  if (s.line == kNone) return false;
  FileOffset partBase = LineStart(doc, s.line) + s.partStart;
  if (caret < partBase || caret - partBase > kNone) return false;
  uint32_t rel = uint32_t(caret - partBase);
  if (rel < s.start.offset) return false;
  Cursor c = SeekOffset(s.text, rel, s.start);
  uint32_t first = l.wrap.on ? s.start.column : s.firstCol;
  if (c.column < first || c.column - first > l.cols) return false;
  at.x = GutterWidth(v) + int(c.column - first) * v.cellWidth;
  at.y = int(row - l.top) * v.cellHeight;
  return true;
}

// A thread has one system caret: made hidden, shown once, hidden once.
bool g_caretShown;

}  // namespace

CaretPoint StatusPoint(View& v) {
  CaretPoint p;
  Layout& l = v.layout;
  const Document& doc = v.file.doc;
  if (l.hex) {
    p.offset = v.caretPlaced ? v.sel.caret : FileOffset(l.top) * l.hexPerRow;
    return p;
  }
  p.offset = doc.bom;
  if (!doc.lines.count) return p;
  if (v.caretPlaced) {
    p.offset = v.sel.caret;
    p.line = LineOfOffset(doc, p.offset);
    auto& known = v.caretColumn;
    if (known.offset != p.offset || known.page != l.page || known.encoding != doc.encoding) {
      FileOffset start = LineStart(doc, p.line);
      uint32_t rel = p.offset - start < kNone ? uint32_t(p.offset - start) : kNone;
      known.column = CellOfOffset(l, p.line, rel).column;
      known.offset = p.offset;
      known.page = l.page;
      known.encoding = doc.encoding;
    }
    p.column = known.column;
    return p;
  }
  RowSpan s = RowAt(l, l.top);
  if (s.line == kNone) return p;
  p.line = s.line;
  p.column = l.wrap.on ? s.start.column : s.firstCol;
  p.offset = LineStart(doc, s.line) + s.partStart + s.start.offset;
  return p;
}

void PlaceCaret(View& v, FileOffset offset) {
  v.caretPlaced = !v.layout.hex;
  Select(v, offset, offset);
  ShowCaretAt(v);
}

void OnFocus(View& v, bool gained) {
  if (!gained) {
    if (v.caretMade) DestroyCaret();
    v.caretMade = false;
    return;
  }
  ShowCaretAt(v);
}

// The system caret is made once a caret is placed and in view, not with
// the focus: most views never have one, and making it costs a first paint.
void ShowCaretAt(View& v) {
  POINT at;
  bool inView = CaretPixel(v, at);
  if (inView && !v.caretMade && GetFocus() == v.wnd) {
    v.caretMade = CreateCaret(v.wnd, nullptr, v.cellWidth > 8 ? 2 : 1, v.cellHeight) != 0;
    g_caretShown = false;
  }
  if (!v.caretMade) return;
  if (inView) {
    SetCaretPos(at.x, at.y);
    if (!g_caretShown) ShowCaret(v.wnd);
    g_caretShown = true;
  } else if (g_caretShown) {
    HideCaret(v.wnd);
    g_caretShown = false;
  }
}

bool OnSetCursor(View& v, LPARAM lp) {
  if (LOWORD(lp) != HTCLIENT) return false;
  POINT pt;
  GetCursorPos(&pt);
  ScreenToClient(v.wnd, &pt);
  RECT rc;
  GetClientRect(v.wnd, &rc);
  bool overText = pt.x >= GutterWidth(v) && pt.y < rc.bottom - StatusHeight(v);
  SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(overText ? IDC_IBEAM : IDC_ARROW)));
  return true;
}

}  // namespace pell::viewer
