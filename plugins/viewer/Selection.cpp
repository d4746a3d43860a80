// The selection on the window's side: the mouse and the Shift keys move it,
// the paint shows it, the clipboard takes it.
#include "Search.h"
#include "View.h"
#include "Wrap.h"

namespace pell::viewer {

// SearchTables pointers come from outside this file, so OnDoubleClick checks for null before it
// dereferences them.
const SearchTables* TheSearchTables(const View& v);  // Find.cpp; null without memory

namespace {

// Turns line-relative cell offsets into the document offsets that the selection holds: callers add
// this base, or subtract it to go back. The index must already hold the line.
uint32_t LineStart(const View& v, uint32_t line) { return v.file.doc.lines.starts[line]; }

// The anchor stays put while the caret moves to either side of it, so every reader of the range
// orders the two here first. Equal ends mean an empty selection.
uint32_t SelFrom(const View& v) { return v.sel.anchor < v.sel.caret ? v.sel.anchor : v.sel.caret; }
uint32_t SelTo(const View& v) { return v.sel.anchor < v.sel.caret ? v.sel.caret : v.sel.anchor; }

// The byte offset of the cell boundary nearest to a point of the window.
uint32_t OffsetAt(View& v, int x, int y) {
  const Document& doc = v.file.doc;
  uint32_t row = v.top + uint32_t(y > 0 ? y / v.cellHeight : 0);
  // A point below the last row means the end of the data, so dragging down there takes in the last
  // line whole. Without lines the only valid offset is the one right after the byte order mark.
  if (row >= RowCount(v)) return doc.lines.count ? doc.size : doc.bom;
  RowSpan s = RowAt(v, row);
  // Adding half a cell rounds to the nearest boundary: with cells 8 pixels wide, x = 3 gives
  // column 0 and x = 4 gives column 1.
  uint32_t col = s.firstCol + uint32_t((x > 0 ? x : 0) + v.cellWidth / 2) / uint32_t(v.cellWidth);
  Cursor c = SeekColumn(s.text, col, s.start);
  // The line goes on after a wrapped row, so a point right of the row's text would otherwise land
  // in a later row.
  if (v.wrap.on && c.offset > s.end.offset) c = s.end;
  return LineStart(v, s.line) + c.offset;
}

// Where the caret is: its row, what that row shows, and its cell.
struct Place {
  uint32_t row;
  RowSpan span;
  Cursor cell;
};

Place PlaceOf(View& v, uint32_t offset) {
  Place p;
  p.row = RowOfOffset(v, offset);
  p.span = RowAt(v, p.row);
  // The cell stays at its defaults here, so callers must test span.line before using it.
  if (p.span.line == kNone) return p;
  p.cell = SeekOffset(p.span.text, offset - LineStart(v, p.span.line), p.span.start);
  return p;
}

// The caret moved by a key, from where it is.
uint32_t Moved(View& v, WPARAM key, bool ctrl) {
  const Document& doc = v.file.doc;
  uint32_t caret = v.sel.caret;
  // The two jumps to the document's ends need no row, so they come before the checks for an empty
  // document.
  if (key == VK_HOME && ctrl) return doc.bom;
  if (key == VK_END && ctrl) return doc.size;
  if (!doc.lines.count) return caret;
  Place p = PlaceOf(v, caret);
  if (p.span.line == kNone) return caret;
  uint32_t line = p.span.line, base = LineStart(v, line);
  const Line& text = p.span.text;
  uint32_t rows = RowCount(v);
  // Signed and wider than a row number, so that moving up from row 0 gives a negative value to
  // clamp instead of wrapping round.
  int64_t target = p.row;
  switch (key) {
    case VK_LEFT:
      // One byte back falls inside the previous character, whatever its length, and SeekOffset
      // returns that character's start.
      if (p.cell.offset > 0) return base + SeekOffset(text, p.cell.offset - 1, p.span.start).offset;
      // Left from a line's start goes before the previous line's end bytes: in "ab\r\ncd" it moves
      // from 4 to 2. The first line has nowhere to go.
      return line > 0 ? LineStart(v, line - 1) + LineAt(doc, line - 1, CodePageTable(v)).size : caret;
    case VK_RIGHT:
      if (p.cell.offset < text.size) return base + NextCell(text, p.cell).offset;
      // Right from the end of the text steps over CR LF as one, to the next line's start.
      return line + 1 < doc.lines.count ? LineStart(v, line + 1) : caret;
    case VK_HOME:
      return base + (v.wrap.on ? p.span.start.offset : 0);
    case VK_END:
      if (!v.wrap.on || p.span.lastOfLine) return base + text.size;
      // A wrapped row's end offset is also the next row's start and would put the caret there.
      // Stopping at the last cell keeps it on this row: a row of bytes 0 to 10 gives 9.
      return base + SeekOffset(text, p.span.end.offset - 1, p.span.start).offset;
    case VK_UP: target -= 1; break;
    case VK_DOWN: target += 1; break;
    case VK_PRIOR: target -= v.rows; break;
    case VK_NEXT: target += v.rows; break;
    default: return caret;
  }
  if (target < 0) target = 0;
  if (target >= int64_t(rows)) target = rows - 1;
  // The goal outlives a pass through short lines: from column 30 down to a line of 5 and down
  // again returns to 30. When wrapping it counts from the row's start.
  uint32_t goal = v.sel.goal != kNone ? v.sel.goal : p.cell.column - (v.wrap.on ? p.span.start.column : 0);
  v.sel.goal = goal;
  RowSpan t = RowAt(v, uint32_t(target));
  Cursor c = SeekColumn(t.text, (v.wrap.on ? t.start.column : 0) + goal, t.start);
  if (v.wrap.on && !t.lastOfLine && c.offset >= t.end.offset)
    c = SeekOffset(t.text, t.end.offset - 1, t.start);
  return LineStart(v, t.line) + c.offset;
}

void Changed(View& v) { InvalidateRect(v.wnd, nullptr, FALSE); }

// The mouse dragged past an edge: the view follows it one step a move.
void FollowMouse(View& v, int x, int y) {
  RECT rc;
  GetClientRect(v.wnd, &rc);
  // Signed copies, since a step up or left from 0 gives -1.
  int64_t top = v.top, left = v.left;
  if (y < 0) top -= 1;
  if (y >= rc.bottom) top += 1;
  if (!v.wrap.on && x < 0) left -= 1;
  if (!v.wrap.on && x >= rc.right) left += 1;
  if (top != v.top || left != v.left) ScrollView(v, top, left);
}

}  // namespace

// Also drops the goal column and the dragging flag. Unlike Select it requests no repaint.
void ClearSelection(View& v) { v.sel = Selection{}; }

void Select(View& v, uint32_t anchor, uint32_t caret) {
  // The goal is forgotten even when the range stays the same, so a click ends a run of vertical
  // moves. OnSelectionKey puts it back after its own call.
  v.sel.goal = kNone;
  if (anchor == v.sel.anchor && caret == v.sel.caret) return;
  v.sel.anchor = anchor;
  v.sel.caret = caret;
  Changed(v);
}

void SelectAll(View& v) {
  FinishIndex(v);
  // The hex view shows the byte order mark as bytes, so there the selection starts at 0.
  Select(v, v.hex ? 0 : v.file.doc.bom, v.file.doc.size);
}

bool CopySelection(View& v) {
  FinishIndex(v);
  uint32_t from = SelFrom(v), to = SelTo(v);
  const Document& doc = v.file.doc;
  // The hex view copies its rows as they are shown.
  uint32_t units = v.hex ? HexTextLength(v.file.size, from, to) : SelectionText(doc, from, to, CodePageTable(v), nullptr);
  // An empty selection leaves the clipboard's content alone, as it has not been opened yet.
  if (!units) return false;
  // The counting pass above sizes the block, with one more unit for the terminating zero.
  // SetClipboardData wants movable memory.
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (size_t(units) + 1) * sizeof(wchar_t));
  if (!mem) return false;
  char16_t* text = static_cast<char16_t*>(GlobalLock(mem));
  if (!text) {
    GlobalFree(mem);
    return false;
  }
  if (v.hex)
    HexText(v.file.bytes, v.file.size, from, to, text);
  else
    SelectionText(doc, from, to, CodePageTable(v), text);
  text[units] = 0;
  GlobalUnlock(mem);
  bool ok = false;
  if (OpenClipboard(v.wnd)) {
    ok = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, mem);
    CloseClipboard();
  }
  // After a successful SetClipboardData the system owns the block; it is freed here only when the
  // handover failed.
  if (!ok) GlobalFree(mem);
  return ok;
}

void RevealRange(View& v, uint32_t from, uint32_t to) {
  const Document& doc = v.file.doc;
  if (!doc.lines.count && !v.hex) return;
  uint32_t row = RowOfOffset(v, from);
  int64_t top = v.top, left = v.left;
  if (row < v.top) top = row;
  // Makes the row the last one in view: with 20 rows, row 50 gives top 31.
  if (row >= v.top + v.rows) top = int64_t(row) - v.rows + 1;
  if (!v.wrap.on && !v.hex) {
    // Without wrapping each row is one line, so the row number serves as the line number.
    uint32_t line = row;
    Line text = LineAt(doc, line, CodePageTable(v));
    uint32_t base = LineStart(v, line);
    Cursor a = SeekOffset(text, from - base, Cursor{});
    // A range that runs into later lines counts only up to the end of this line's text.
    uint32_t endRel = to - base < text.size ? to - base : text.size;
    Cursor b = to > from ? SeekOffset(text, endRel, a) : a;
    uint32_t endCol = b.column > a.column ? b.column : a.column + 1;
    if (endCol > v.width) {
      // Tabs in a long line can reach past the width the index knows.
      v.width = endCol;
      OnSize(v);
    }
    if (endCol > v.left + v.cols) left = int64_t(endCol) - v.cols;
    // Comes after the right edge so that the start wins when the range is wider than the window:
    // columns 100 to 200 in 80 columns give left 120, then 100.
    if (a.column < left) left = a.column;
  }
  ScrollView(v, top, left);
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
  // Rows of bytes have no caret to move.
  if (!shift || v.hex) return false;
  FinishIndex(v);
  switch (key) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
    case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END:
      break;
    default:
      return false;
  }
  if (v.sel.anchor == v.sel.caret) {
    // Without a selection the caret starts where it was put, if that is
    // in view, else at the window's first cell.
    uint32_t row = RowOfOffset(v, v.sel.caret);
    if (row < v.top || row >= v.top + v.rows || v.sel.caret < v.file.doc.bom)
      v.sel.anchor = v.sel.caret = OffsetAt(v, 0, 0);
  }
  bool vertical = key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT;
  // Must come before Moved, which would otherwise take the old goal; only vertical moves keep it.
  if (!vertical) v.sel.goal = kNone;
  uint32_t caret = Moved(v, key, ctrl);
  // Saved across Select, which clears it.
  uint32_t goal = v.sel.goal;
  Select(v, v.sel.anchor, caret);
  v.sel.goal = goal;
  RevealRange(v, caret, caret);
  return true;
}

void OnMouseDown(View& v, int x, int y, bool shift) {
  SetFocus(v.wnd);
  if (v.hex) return;
  // With the capture the window still gets moves and the button's release outside its edges, which
  // FollowMouse and OnMouseUp depend on.
  SetCapture(v.wnd);
  v.sel.dragging = true;
  uint32_t at = OffsetAt(v, x, y);
  Select(v, shift ? v.sel.anchor : at, at);
}

void OnMouseMove(View& v, int x, int y) {
  if (!v.sel.dragging) return;
  // Scrolls first, so that the offset is worked out from the rows now under the pointer.
  FollowMouse(v, x, y);
  Select(v, v.sel.anchor, OffsetAt(v, x, y));
}

void OnMouseUp(View& v) {
  v.sel.dragging = false;
  if (GetCapture() == v.wnd) ReleaseCapture();
}

void OnDoubleClick(View& v, int x, int y) {
  if (v.hex) return;
  RowSpan s = RowAt(v, v.top + uint32_t(y > 0 ? y / v.cellHeight : 0));
  if (s.line == kNone) return;
  // The cell under the pointer, not the nearest boundary.
  uint32_t col = s.firstCol + uint32_t(x > 0 ? x : 0) / uint32_t(v.cellWidth);
  Cursor c = SeekColumn(s.text, col, s.start);
  const SearchTables* tables = TheSearchTables(v);
  if (!tables) return;
  Match w = WordAt(v.file.doc, LineStart(v, s.line) + c.offset, *tables);
  Select(v, w.start, w.end);
}

void PaintSelection(View& v, HDC dc, const RowSpan& span, const RECT& row, const wchar_t* text, UINT n,
                    const INT* dx) {
  uint32_t from = SelFrom(v), to = SelTo(v);
  if (from >= to) return;
  const Document& doc = v.file.doc;
  uint32_t base = LineStart(v, span.line);
  const Line& line = span.text;
  // Without wrapping the row counts as shown up to one column beyond the full ones, for a cell cut
  // by the right edge.
  Cursor shownEnd = v.wrap.on ? span.end : SeekColumn(line, span.firstCol + v.cols + 1, span.start);
  uint32_t rowFrom = base + span.start.offset, rowTo = base + shownEnd.offset;
  // For the last line this start is the sentinel at the data's end, so next equals contentEnd when
  // no line end follows.
  uint32_t contentEnd = base + line.size, next = doc.lines.starts[span.line + 1];
  // A selected line end shows as one cell after the line.
  bool lineEnd = shownEnd.offset >= line.size && next > contentEnd && from <= contentEnd && to > contentEnd;
  if (!lineEnd && (to <= rowFrom || from >= rowTo)) return;
  if (from > rowTo) return;
  uint32_t a = (from > rowFrom ? from : rowFrom) - base, b = (to < rowTo ? to : rowTo) - base;
  // Signed, because a selection may begin left of the first column in view; the clamp to the row's
  // rectangle follows.
  int64_t ca = SeekOffset(line, a, span.start).column;
  int64_t cb = b >= shownEnd.offset ? shownEnd.column : SeekOffset(line, b, span.start).column;
  if (lineEnd) cb = shownEnd.column + 1;
  int64_t x0 = (ca - int64_t(span.firstCol)) * v.cellWidth, x1 = (cb - int64_t(span.firstCol)) * v.cellWidth;
  if (x0 < row.left) x0 = row.left;
  if (x1 > row.right) x1 = row.right;
  if (x1 <= x0) return;
  RECT r{int(x0), row.top, int(x1), row.bottom};
  COLORREF fg = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  COLORREF bg = SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
  // Draws the row's whole text again from x = 0 with the same advances, so glyphs land where they
  // were, and clips it to the selected part. The opaque fill also colours the line end's cell,
  // which has no glyph.
  ExtTextOutW(dc, 0, row.top, ETO_OPAQUE | ETO_CLIPPED, &r, text, n, n ? dx : nullptr);
  SetTextColor(dc, fg);
  SetBkColor(dc, bg);
}

}  // namespace pell::viewer
