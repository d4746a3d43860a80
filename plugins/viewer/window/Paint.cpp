// Painting a view: the text or hex rows the layout laid out, the selection
// over them.
#include "Paint.h"

#include "Cells.h"
#include "Fallback.h"
#include "Gutter.h"
#include "Hex.h"
#include "Highlight.h"
#include "Margins.h"
#include "Scoped.h"
#include "Screen.h"
#include "Scrolling.h"
#include "StatusLine.h"
#include "Sync.h"

namespace pell::viewer {

namespace {

// The window rows that an area of it touches.
struct RowBounds {
  uint32_t first, last;
};

RowBounds RowsOf(const RECT& area, int cellHeight) {
  int first = area.top / cellHeight, last = (area.bottom + cellHeight - 1) / cellHeight;
  if (first < 0) first = 0;
  return {uint32_t(first), last > first ? uint32_t(last) : uint32_t(first)};
}

// Whether every printable ASCII character of the selected font advances by
// exactly one cell: rows of those need no widths, which some systems draw
// much faster, with the same picture.
bool AsciiFillsCells(HDC dc, HFONT font, int cellWidth) {
  static HFONT checked;
  static int checkedWidth;
  static bool fills;
  if (font != checked || cellWidth != checkedWidth) {
    INT widths[0x7F - 0x20];
    fills = GetCharWidth32W(dc, 0x20, 0x7E, widths) != 0;
    for (INT w : widths) fills = fills && w == cellWidth;
    checked = font;
    checkedWidth = cellWidth;
  }
  return fills;
}

// The selected cells of a text row, drawn again in the selection's colours.
void PaintSelection(const View& v, HDC dc, const RowSpan& span, const RECT& row, const wchar_t* text, UINT n,
                    const INT* dx) {
  FileOffset from = v.sel.From(), to = v.sel.To();
  if (from >= to) return;
  const Document& doc = v.file.doc;
  FileOffset base = LineStart(doc, span.line) + span.partStart;
  const Line& line = span.text;
  Cursor shownEnd = v.layout.wrap.on ? span.end : SeekColumn(line, span.firstCol + v.layout.cols + 1, span.start);
  FileOffset rowFrom = base + span.start.offset, rowTo = base + shownEnd.offset;
  FileOffset contentEnd = base + line.size, next = LineStart(doc, span.line + 1);
  // A selected line end shows as one cell after the line.
  bool lineEnd =
      span.partLast && shownEnd.offset >= line.size && next > contentEnd && from <= contentEnd && to > contentEnd;
  if (!lineEnd && (to <= rowFrom || from >= rowTo)) return;
  if (from > rowTo) return;
  // Within the row's stretch of one line: 32 bits.
  uint32_t a = uint32_t((from > rowFrom ? from : rowFrom) - base), b = uint32_t((to < rowTo ? to : rowTo) - base);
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
  DrawRowText(dc, r, row.top, text, n, dx);
  SetTextColor(dc, fg);
  SetBkColor(dc, bg);
}

void PaintText(const View& v, HDC dc, const RECT& client, RowBounds rows, const Marks& marks) {
  static INT dx[2 * kMaxCells + 2];
  const bool asciiFills = AsciiFillsCells(dc, v.font, v.cellWidth);
  for (uint32_t r = rows.first; r < rows.last; ++r) {
    RECT row{client.left, int(r) * v.cellHeight, client.right, int(r + 1) * v.cellHeight};
    const ShownRow* s = ShownRowAt(v.layout, r);
    const wchar_t* text = s ? reinterpret_cast<const wchar_t*>(s->text) : L"";
    UINT n = s ? s->units : 0;
    bool plain = asciiFills;
    for (UINT i = 0; i < n; ++i) {
      dx[i] = s->cells[i] * v.cellWidth;
      plain = plain && text[i] >= 0x20 && text[i] <= 0x7E;
    }
    DrawRowText(dc, row, row.top, text, n, n && !plain ? dx : nullptr);
    if (s && s->span.line != kNone) {
      MarkTextRow(v, marks, dc, s->span, row, text, n, dx);
      PaintSelection(v, dc, s->span, row, text, n, dx);
    }
  }
}

// Columns [from, to) of a row's text in the selection's colours.
void Highlight(const View& v, HDC dc, const RECT& row, const char16_t* text, uint32_t n, const INT* dx, uint32_t from,
               uint32_t to) {
  uint32_t left = v.layout.left;
  if (to > n) to = n;
  if (from < left) from = left;
  if (from >= to) return;
  RECT cells{int(from - left) * v.cellWidth, row.top, int(to - left) * v.cellWidth, row.bottom};
  ExtTextOutW(dc, cells.left, row.top, ETO_OPAQUE | ETO_CLIPPED, &cells, reinterpret_cast<const wchar_t*>(text + from),
              to - from, dx);
}

// The selected bytes of row `index`, in its hex digits and its characters.
void PaintSelectedBytes(const View& v, HDC dc, uint32_t index, const RECT& row, const char16_t* text, uint32_t n,
                        const INT* dx) {
  FileOffset selFrom = v.sel.From(), selTo = v.sel.To();
  uint32_t per = v.layout.hexPerRow;
  FileOffset start = FileOffset(index) * per, end = start + per;
  if (end > v.file.size) end = v.file.size;
  if (selTo <= start || selFrom >= end) return;
  uint32_t a = uint32_t((selFrom > start ? selFrom : start) - start), b = uint32_t((selTo < end ? selTo : end) - start);
  COLORREF text0 = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  COLORREF back0 = SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
  Highlight(v, dc, row, text, n, dx, HexDigitsColumn(a), HexDigitsColumn(b - 1) + 2);
  Highlight(v, dc, row, text, n, dx, HexCharColumn(a, per), HexCharColumn(b - 1, per) + 1);
  SetTextColor(dc, text0);
  SetBkColor(dc, back0);
}

void PaintHex(const View& v, HDC dc, const RECT& client, RowBounds rows, const Marks& marks) {
  INT dx[kHexRowWidth];
  for (INT& d : dx) d = v.cellWidth;
  uint32_t left = v.layout.left;
  for (uint32_t r = rows.first; r < rows.last; ++r) {
    RECT row{client.left, int(r) * v.cellHeight, client.right, int(r + 1) * v.cellHeight};
    const ShownRow* s = ShownRowAt(v.layout, r);
    uint32_t n = s ? s->units : 0, skip = left < n ? left : n;
    const char16_t* text = s ? s->text : u"";
    ExtTextOutW(dc, 0, row.top, ETO_OPAQUE | ETO_CLIPPED, &row, reinterpret_cast<const wchar_t*>(text + skip), n - skip,
                n > skip ? dx : nullptr);
    if (n) {
      MarkHexRow(v, marks, dc, v.layout.top + r, row, text, n, dx);
      PaintSelectedBytes(v, dc, v.layout.top + r, row, text, n, dx);
    }
  }
}

// The first row of a view opened without a file, in the cells of text.
void PaintHint(const View& v, HDC dc, const RECT& client) {
  static const wchar_t kHint[] = L"Drop a file here, or press Ctrl+O to open one.";
  const UINT n = sizeof kHint / sizeof kHint[0] - 1;
  INT dx[n];
  for (INT& d : dx) d = v.cellWidth;
  RECT row{client.left, 0, client.right, v.cellHeight};
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &row, kHint, n, dx);
}

void Paint(View& v) {
  scoped::PaintDc dc(v.wnd);
  // The rows of the area to paint, laid out from the area BeginPaint gives:
  // asking for it before costs some systems a trip to the server a paint.
  RowBounds rows = RowsOf(dc.Area(), v.cellHeight);
  LayOutRows(v.layout, rows.first, rows.last);
  v.stale = false;
  scoped::Selection font(dc, v.font);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  RECT client;
  GetClientRect(v.wnd, &client);
  // The rows are drawn as if the window began right of the gutter, each
  // clipped to its own cells; the status line is drawn last, over the row
  // it cuts, so the DC needs no clip of its own.
  int status = StatusHeight(v), gutter = GutterWidth(v);
  // A row wholly under the status line is not drawn at all.
  uint32_t seen = uint32_t((client.bottom - status + v.cellHeight - 1) / v.cellHeight);
  if (status && client.bottom > status && rows.last > seen) rows.last = seen;
  if (rows.first > rows.last) rows.first = rows.last;
  if (gutter) {
    PaintGutter(v, dc, rows.first, rows.last);
    SetViewportOrgEx(dc, gutter, 0, nullptr);
    client.right -= gutter;
  }
  Marks marks;
  PrepareMarks(v, marks);
  if (v.layout.hex)
    PaintHex(v, dc, client, rows, marks);
  else
    PaintText(v, dc, client, rows, marks);
  if (v.noFile && rows.first == 0) PaintHint(v, dc, client);
  if (gutter) {
    SetViewportOrgEx(dc, 0, 0, nullptr);
    client.right += gutter;
  }
  if (status) PaintStatusLine(v, dc, RECT{0, client.bottom - status, client.right, client.bottom});
}

}  // namespace

void OnPaint(View& v) {
  // What the rows need of the index first: growing it may damage more rows,
  // which this paint then draws too.
  CoverOpenLine(v.layout);
  TakeDamage(v);
  Paint(v);
  // A line wider than known widens the scroll range.
  TakeDamage(v);
}

}  // namespace pell::viewer
