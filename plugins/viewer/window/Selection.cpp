// The selection on the window's side: the mouse and the Shift keys move it,
// the clipboard takes it (the paint shows it).
#include "Selection.h"

#include "Cells.h"
#include "Hex.h"
#include "Margins.h"
#include "Rows.h"
#include "Scrolling.h"
#include "SelectionText.h"
#include "Sync.h"
#include "SystemText.h"

namespace pell::viewer {

namespace {

FileOffset LineStart(const View& v, uint32_t line) { return LineStart(v.file.doc, line); }

// In hex: the boundary between bytes nearest to a point of the window.
FileOffset HexOffsetAt(View& v, int x, int y) {
  const Layout& l = v.layout;
  uint64_t row = uint64_t(l.top) + uint32_t(y > 0 ? y / v.cellHeight : 0);
  if (row >= RowCount(l)) return v.file.size;
  uint32_t px = uint32_t(x > 0 ? x : 0), col = l.left + px / uint32_t(v.cellWidth);
  bool right = px % uint32_t(v.cellWidth) >= uint32_t(v.cellWidth) / 2;
  uint64_t at = row * l.hexPerRow + HexBoundaryAt(col, right, l.hexPerRow);
  return at < v.file.size ? at : v.file.size;
}

// The byte offset of the cell boundary nearest to a point of the window.
FileOffset OffsetAt(View& v, int x, int y) {
  if (v.layout.hex) return HexOffsetAt(v, x, y);
  const Document& doc = v.file.doc;
  uint32_t row = v.layout.top + uint32_t(y > 0 ? y / v.cellHeight : 0);
  if (row >= RowCount(v.layout)) return doc.lines.count ? doc.size : doc.bom;
  RowSpan s = RowAt(v.layout, row);
  uint32_t col = s.firstCol + uint32_t((x > 0 ? x : 0) + v.cellWidth / 2) / uint32_t(v.cellWidth);
  Cursor c = SeekColumn(s.text, col, s.start);
  if (v.layout.wrap.on && c.offset > s.end.offset) c = s.end;
  return LineStart(v, s.line) + s.partStart + c.offset;
}

// Where the caret is: its row, what that row shows, and its cell.
struct Place {
  uint32_t row;
  RowSpan span;
  Cursor cell;
};

Place PlaceOf(View& v, FileOffset offset) {
  Place p;
  p.row = RowOfOffset(v.layout, offset);
  p.span = RowAt(v.layout, p.row);
  if (p.span.line == kNone) return p;
  // Offsets within one line: 32 bits.
  uint32_t rel = uint32_t(offset - LineStart(v, p.span.line));
  // Off the part a line longer than a view shows, or near its cut end: the
  // part from its cell.
  const Line& t = p.span.text;
  uint32_t room = p.span.partLast ? t.size + 1 : t.size > 4 ? t.size - 4 : 0;
  if (rel < p.span.partStart || rel - p.span.partStart >= room)
    p.span = PartFrom(v.layout, p.span, CellOfOffset(v.layout, p.span.line, rel));
  p.cell = SeekOffset(p.span.text, rel - p.span.partStart, p.span.start);
  return p;
}

// The caret moved by a key, from where it is.
FileOffset Moved(View& v, WPARAM key, bool ctrl) {
  const Document& doc = v.file.doc;
  FileOffset caret = v.sel.caret;
  if (key == VK_HOME && ctrl) return doc.bom;
  if (key == VK_END && ctrl) return doc.size;
  if (!doc.lines.count) return caret;
  Place p = PlaceOf(v, caret);
  if (p.span.line == kNone) return caret;
  uint32_t line = p.span.line;
  FileOffset lineStart = LineStart(v, line), base = lineStart + p.span.partStart;
  const Line& text = p.span.text;
  uint32_t rows = RowCount(v.layout);
  int64_t target = p.row;
  switch (key) {
    case VK_LEFT:
      if (p.cell.offset > 0) return base + SeekOffset(text, p.cell.offset - 1, p.span.start).offset;
      if (p.span.partStart) return lineStart + CellOfOffset(v.layout, line, p.span.partStart - 1).offset;
      return line > 0 ? LineStart(v, line - 1) + ExtentOf(doc, line - 1).size : caret;
    case VK_RIGHT:
      if (p.cell.offset < text.size) return base + NextCell(text, p.cell).offset;
      return line + 1 < doc.lines.count ? LineStart(v, line + 1) : caret;
    case VK_HOME: return v.layout.wrap.on ? base + p.span.start.offset : lineStart;
    case VK_END:
      if (!v.layout.wrap.on || p.span.lastOfLine) return lineStart + ExtentOf(doc, line).size;
      return base + SeekOffset(text, p.span.end.offset - 1, p.span.start).offset;
    case VK_UP: target -= 1; break;
    case VK_DOWN: target += 1; break;
    case VK_PRIOR: target -= v.layout.rows; break;
    case VK_NEXT: target += v.layout.rows; break;
    default: return caret;
  }
  if (target < 0) target = 0;
  if (target >= int64_t(rows)) target = rows - 1;
  uint32_t goal = v.sel.goal != kNone ? v.sel.goal : p.cell.column - (v.layout.wrap.on ? p.span.start.column : 0);
  v.sel.goal = goal;
  RowSpan t = RowAt(v.layout, uint32_t(target));
  if (!v.layout.wrap.on && (t.partStart || !t.partLast))
    return LineStart(v, t.line) + CellOfColumn(v.layout, t.line, goal).offset;
  Cursor c = SeekColumn(t.text, (v.layout.wrap.on ? t.start.column : 0) + goal, t.start);
  if (v.layout.wrap.on && !t.lastOfLine && c.offset >= t.end.offset) c = SeekOffset(t.text, t.end.offset - 1, t.start);
  return LineStart(v, t.line) + t.partStart + c.offset;
}

void Changed(View& v) { InvalidateRect(v.wnd, nullptr, FALSE); }

// How far the pointer is past the window's edges, in rows and columns that
// start counting at 1 (negative: above or left of it); 0 inside.
struct Beyond {
  int rows, cols;
};

Beyond BeyondEdges(const View& v, int x, int y) {
  RECT rc;
  GetClientRect(v.wnd, &rc);
  rc.bottom -= StatusHeight(v);
  rc.right -= GutterWidth(v);
  Beyond b{0, 0};
  if (y < 0) b.rows = -(1 + (-1 - y) / v.cellHeight);
  if (y >= rc.bottom) b.rows = 1 + (y - rc.bottom) / v.cellHeight;
  // Wrapped rows fit the window: nothing to scroll sideways.
  if (!v.layout.wrap.on && x < 0) b.cols = -(1 + (-1 - x) / v.cellWidth);
  if (!v.layout.wrap.on && x >= rc.right) b.cols = 1 + (x - rc.right) / v.cellWidth;
  return b;
}

int Sign(int n) { return n > 0 ? 1 : n < 0 ? -1 : 0; }

// Scrolls by so many rows and columns; false when the view could not move.
bool ScrollBy(View& v, int rows, int cols) {
  int64_t top = v.layout.top, left = v.layout.left;
  ScrollView(v, top + rows, left + cols);
  return v.layout.top != top || v.layout.left != left;
}

// The clipboard holds its text in one block of UTF-16, which this 32-bit
// process must find room for beside a mapped file of up to 1 GiB, which
// the program that pastes must hold again, and of which the system makes
// an 8-bit copy for programs that ask for one; some systems also pass it
// through a server of their own. 32 MiB is a block all of them find and
// hand on in well under a second; 128 MiB, tried, held the window for 2 to
// 3 s.
constexpr uint64_t kMaxCopyUnits = 16u << 20;  // the final NUL included

// The box that says why nothing was copied; the clipboard is left as it was.
void SayNotCopied(View& v, FileOffset bytes, bool tooLarge) {
  uint32_t mib = uint32_t((bytes + (1u << 19)) >> 20);
  wchar_t text[160];
  wsprintfW(
      text,
      tooLarge
          ? L"Too large to copy: %u MiB selected. The clipboard takes at most 32 MiB of text, two bytes a character."
          : L"Too large to copy: %u MiB selected. There is not enough memory for its text.",
      mib ? mib : 1u);
  MessageBoxW(GetAncestor(v.wnd, GA_ROOT), text, L"Pell2", MB_OK | MB_ICONINFORMATION);
}

// In hex: the byte under the pointer, over its digits or its character.
void SelectHexByte(View& v, int x, int y) {
  const Layout& l = v.layout;
  uint64_t row = uint64_t(l.top) + uint32_t(y > 0 ? y / v.cellHeight : 0);
  uint32_t byte = HexByteAt(l.left + uint32_t(x > 0 ? x : 0) / uint32_t(v.cellWidth), l.hexPerRow);
  uint64_t at = row * l.hexPerRow + byte;
  if (byte != kNone && at < v.file.size) Select(v, at, at + 1);
}

}  // namespace

void ClearSelection(View& v) { v.sel = Selection{}; }

void Select(View& v, FileOffset anchor, FileOffset caret) {
  v.sel.goal = kNone;
  if (anchor == v.sel.anchor && caret == v.sel.caret) return;
  v.sel.anchor = anchor;
  v.sel.caret = caret;
  Changed(v);
}

void SelectAll(View& v) {
  IndexWholeFile(v);
  Select(v, v.layout.hex ? 0 : v.file.doc.bom, v.file.doc.size);
}

bool CopySelection(View& v) {
  IndexWholeFile(v);
  FileOffset from = v.sel.From(), to = v.sel.To();
  const Document& doc = v.file.doc;
  // The hex view copies its rows as they are shown. What cannot fit is
  // refused before a walk over its bytes.
  const uint32_t per = v.layout.hexPerRow;
  uint64_t most = v.layout.hex ? HexTextLength(v.file.size, from, to, per) : SelectionTextBound(doc, from, to);
  if (most + 1 > kMaxCopyUnits) {
    SayNotCopied(v, to - from, true);
    return false;
  }
  uint32_t units = v.layout.hex ? uint32_t(most) : SelectionText(doc, from, to, v.layout.page, nullptr);
  if (!units) return false;
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (size_t(units) + 1) * sizeof(wchar_t));
  if (!mem) {
    SayNotCopied(v, to - from, false);
    return false;
  }
  char16_t* text = static_cast<char16_t*>(GlobalLock(mem));
  if (!text) {
    GlobalFree(mem);
    return false;
  }
  if (v.layout.hex)
    HexText(v.file.doc.bytes, from, to, text, per);
  else
    SelectionText(doc, from, to, v.layout.page, text);
  text[units] = 0;
  GlobalUnlock(mem);
  bool ok = false;
  if (OpenClipboard(v.wnd)) {
    ok = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, mem);
    CloseClipboard();
  }
  if (!ok) GlobalFree(mem);
  return ok;
}

void Reveal(View& v, FileOffset from, FileOffset to, uint32_t context) {
  RevealRange(v.layout, from, to, context);
  TakeDamage(v);
}

bool OnSelectionKey(View& v, WPARAM key) {
  bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  if (GetKeyState(VK_MENU) < 0) return false;
  if (ctrl && !shift && key == 'A') {
    SelectAll(v);
    return true;
  }
  if (ctrl && !shift && key == 'C') {
    CopySelection(v);
    return true;
  }
  // Rows of bytes have no caret to move; without a click the arrows scroll.
  if ((!shift && !v.caretPlaced) || v.layout.hex) return false;
  IndexWholeFile(v);
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END: break;
    default: return false;
  }
  if (!v.caretPlaced && v.sel.anchor == v.sel.caret) {
    // Without a selection the caret starts where it was put, if that is
    // in view, else at the window's first cell.
    uint32_t row = RowOfOffset(v.layout, v.sel.caret);
    if (row < v.layout.top || row >= v.layout.top + v.layout.rows || v.sel.caret < v.file.doc.bom)
      v.sel.anchor = v.sel.caret = OffsetAt(v, 0, 0);
  }
  bool vertical = key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT;
  if (!vertical) v.sel.goal = kNone;
  FileOffset caret = Moved(v, key, ctrl);
  uint32_t goal = v.sel.goal;
  Select(v, shift ? v.sel.anchor : caret, caret);
  v.sel.goal = goal;
  Reveal(v, caret, caret);
  return true;
}

void OnMouseDown(View& v, int x, int y, bool shift) {
  SetFocus(v.wnd);
  SetCapture(v.wnd);
  v.sel.dragging = true;
  FileOffset at = OffsetAt(v, x, y);
  Select(v, shift ? v.sel.anchor : at, at);
}

// Each move past an edge scrolls one step; held there, the timer goes on.
void OnMouseMove(View& v, int x, int y) {
  if (!v.sel.dragging) return;
  v.sel.dragX = x;
  v.sel.dragY = y;
  Beyond b = BeyondEdges(v, x, y);
  ScrollBy(v, Sign(b.rows), Sign(b.cols));
  if (b.rows || b.cols)
    SetTimer(v.wnd, kDragTimer, kDragTick, nullptr);
  else
    KillTimer(v.wnd, kDragTimer);
  Select(v, v.sel.anchor, OffsetAt(v, x, y));
}

void OnDragTimer(View& v) {
  Beyond b = BeyondEdges(v, v.sel.dragX, v.sel.dragY);
  if (!v.sel.dragging || (!b.rows && !b.cols)) {
    KillTimer(v.wnd, kDragTimer);
    return;
  }
  if (ScrollBy(v, b.rows, b.cols)) Select(v, v.sel.anchor, OffsetAt(v, v.sel.dragX, v.sel.dragY));
}

void EndDrag(View& v) {
  v.sel.dragging = false;
  KillTimer(v.wnd, kDragTimer);
}

void OnMouseUp(View& v) {
  EndDrag(v);
  if (GetCapture() == v.wnd) ReleaseCapture();
}

void OnDoubleClick(View& v, int x, int y) {
  if (v.layout.hex) {
    SelectHexByte(v, x, y);
    return;
  }
  RowSpan s = RowAt(v.layout, v.layout.top + uint32_t(y > 0 ? y / v.cellHeight : 0));
  if (s.line == kNone) return;
  // The cell under the pointer, not the nearest boundary.
  uint32_t col = s.firstCol + uint32_t(x > 0 ? x : 0) / uint32_t(v.cellWidth);
  Cursor c = SeekColumn(s.text, col, s.start);
  const SearchTables* tables = SearchTablesOf(v.PageId());
  if (!tables) return;
  Match w = WordAt(v.file.doc, LineStart(v, s.line) + s.partStart + c.offset, *tables);
  Select(v, w.start, w.end);
}

}  // namespace pell::viewer
