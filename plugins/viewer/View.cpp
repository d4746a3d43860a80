// Scrolling, painting and input of one viewer window.
#include <climits>

#include "Scoped.h"
#include "View.h"

namespace pell::viewer {

namespace {

constexpr uint32_t kMaxCells = 1024;

CodePage gAnsi;
CodePage gOem;
bool gAnsiReady;

uint32_t MaxTop(const View& v) {
  uint32_t n = RowCount(v);
  return n > v.rows ? n - v.rows : 0;
}

// Wrapped rows fit the window: nothing to scroll sideways.
uint32_t WidthOf(const View& v) { return v.wrap.on ? 0 : v.width; }

uint32_t MaxLeft(const View& v) { return WidthOf(v) > v.cols ? WidthOf(v) - v.cols : 0; }

enum Bars { kVert = 1, kHorz = 2, kBoth = 3 };

// Each redraw of a scroll bar is costly on some systems: set only what
// changed, and draw nothing that a repaint of the frame draws anyway.
void UpdateBars(View& v, int which = kBoth, bool frameRepaints = false) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  BOOL redraw = !frameRepaints && IsWindowVisible(v.wnd);
  if (which & kVert) {
    uint32_t n = RowCount(v);
    si.nMax = n ? int(n - 1) : 0;
    si.nPage = v.rows;
    si.nPos = int(v.top);
    SetScrollInfo(v.wnd, SB_VERT, &si, redraw);
  }
  if (which & kHorz) {
    si.nMax = WidthOf(v) ? int(WidthOf(v) - 1) : 0;
    si.nPage = v.cols;
    si.nPos = int(v.left);
    SetScrollInfo(v.wnd, SB_HORZ, &si, redraw);
  }
}

void Measure(View& v) {
  RECT rc;
  GetClientRect(v.wnd, &rc);
  int r = rc.bottom / v.cellHeight, c = rc.right / v.cellWidth;
  v.rows = r > 1 ? uint32_t(r) : 1;
  v.cols = c > 1 ? uint32_t(c) : 1;
}

int64_t Clamp(int64_t x, int64_t hi) { return x < 0 ? 0 : x > hi ? hi : x; }

// The index grows while the file is shown (Text.h): the scroll ranges follow
// it, and rows that were drawn blank because the index had not reached them
// are drawn again. The open line's row showed its known part, which is
// what the whole line shows there.
constexpr uint32_t kIndexStep = 4u << 20;
constexpr uint32_t kIndexPiece = 64 * 1024;

void TakeGrowth(View& v, uint32_t before) {
  if (v.hex) return;  // its rows and width follow the file's size
  const Document& doc = v.file.doc;
  int which = doc.lines.count != before ? kVert : 0;
  uint32_t widest = KnownLongest(doc);
  if (widest > v.width) {
    v.width = widest;
    which |= kHorz;
  }
  uint64_t firstBlank = uint64_t(before) + 1;
  if (doc.lines.count != before && firstBlank <= uint64_t(v.top) + v.rows) {
    RECT rc;
    GetClientRect(v.wnd, &rc);
    if (firstBlank > v.top) rc.top = int(firstBlank - v.top) * v.cellHeight;
    InvalidateRect(v.wnd, &rc, FALSE);
    v.stale = true;
  }
  if (which) UpdateBars(v, which);
}

// Indexes as far as a view from (top, left) needs, so that the clamps see
// the true ends; the thumb cannot pass what is known.
void Reach(View& v, int64_t top, int64_t left) {
  Document& doc = v.file.doc;
  if (v.hex || IndexComplete(doc)) return;
  uint32_t before = doc.lines.count;
  if (top > MaxTop(v)) {
    int64_t last = top + v.rows - 1;
    EnsureLine(doc, last < int64_t(kNone) ? uint32_t(last) : kNone - 1);
  }
  for (uint32_t piece = kIndexPiece; left > MaxLeft(v) && !IndexComplete(doc); piece *= 2) {
    ExtendIndex(doc, piece);
    uint32_t widest = KnownLongest(doc);
    if (widest > v.width) v.width = widest;
  }
  TakeGrowth(v, before);
}

// Ctrl+End, End and the bars' far ends go to what is truly last.
void CompleteIndex(View& v) {
  if (v.hex) return;
  uint32_t before = v.file.doc.lines.count;
  LineCount(v.file.doc);
  TakeGrowth(v, before);
}

void ScrollTo(View& v, int64_t top, int64_t left) {
  Reach(v, top, left);
  uint32_t t = uint32_t(Clamp(top, MaxTop(v)));
  uint32_t l = uint32_t(Clamp(left, MaxLeft(v)));
  if (t == v.top && l == v.left) return;
  int which = (t != v.top ? kVert : 0) | (l != v.left ? kHorz : 0);
  int64_t dy = (int64_t(v.top) - t) * v.cellHeight, dx = (int64_t(v.left) - l) * v.cellWidth;
  v.top = t;
  v.left = l;
  if (!v.stale && dy > -32768 && dy < 32768 && dx > -32768 && dx < 32768)
    ScrollWindowEx(v.wnd, int(dx), int(dy), nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
  else
    InvalidateRect(v.wnd, nullptr, FALSE);
  UpdateBars(v, which);
}

// The cell at the window's left edge; a long line resumes from where its
// last paint began.
Cursor LeftEdgeOf(View& v, const Line& line, uint32_t index) {
  if (line.size <= kLongLine) return SeekColumn(line, v.left, Cursor{});
  ResumePoint& r = v.resume[index % kResumePoints];
  Cursor from = r.line == index ? r.at : Cursor{};
  r.line = index;
  r.at = SeekColumn(line, v.left, from);
  return r.at;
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

// The open line's known part must hold every column its row shows (and
// the one after, so nothing of the last cell is cut); else the index goes
// on first.
void CoverOpenLine(View& v) {
  Document& doc = v.file.doc;
  uint32_t before = doc.lines.count;
  uint32_t cells = v.cols + 1 < kMaxCells ? v.cols + 1 : kMaxCells;
  uint32_t past = v.left < kNone - cells - 1 ? v.left + cells + 1 : kNone;
  for (uint32_t piece = kIndexPiece; !IndexComplete(doc); piece = piece < kIndexStep ? piece * 2 : piece) {
    uint32_t open = doc.lines.count;
    if (open < v.top || open - v.top > v.rows) break;
    Line part = OpenLine(doc, CodePageTable(v));
    if (SeekColumn(part, past, LeftEdgeOf(v, part, open)).offset < part.size) break;
    ExtendIndex(doc, piece);
  }
  TakeGrowth(v, before);
}

char16_t PairOf(uint32_t id, uint8_t lead, uint8_t trail) {
  const char bytes[2] = {char(lead), char(trail)};
  wchar_t w = 0;
  return MultiByteToWideChar(id, MB_ERR_INVALID_CHARS, bytes, 2, &w, 1) == 1 ? char16_t(w) : kInvalid;
}

void BuildCodePage(uint32_t id, CodePage& page) {
  page.id = id;
  CPINFO info{};
  if (GetCPInfo(id, &info) && info.MaxCharSize == 2) {
    for (int r = 0; r + 1 < MAX_LEADBYTES && info.LeadByte[r]; r += 2)
      for (int b = info.LeadByte[r]; b <= info.LeadByte[r + 1]; ++b) page.lead[b] = true;
    page.pair = PairOf;
  }
  page.narrow = !page.pair;
  for (int b = 0; b < 256; ++b) {
    char c = char(b);
    wchar_t w = 0;
    bool one = !page.lead[b] && MultiByteToWideChar(id, MB_ERR_INVALID_CHARS, &c, 1, &w, 1) == 1;
    page.single[b] = one ? char16_t(w) : kInvalid;
    // Some single-byte code pages hold combining marks.
    if (one && w >= 0xA0 && CellsOf(w) != 1) page.narrow = false;
  }
}

}  // namespace

void BuildAnsiTable() {
  if (gAnsiReady) return;
  BuildCodePage(CP_ACP, gAnsi);
  BuildCodePage(CP_OEMCP, gOem);
  gAnsiReady = true;
}

const CodePage* CodePageTable(const View& v) { return v.charset == Charset::Oem ? &gOem : &gAnsi; }

void ShowFile(View& v, MappedFile& f) {
  FreeFile(v.file);
  v.file = f;
  f = MappedFile{};
  v.top = v.left = 0;
  v.width = v.hex ? kHexRowWidth : KnownLongest(v.file.doc);
  for (ResumePoint& r : v.resume) r = ResumePoint{};
  FollowScript(v);
  ClearSelection(v);
  FreeWrap(v);
  Rewrap(v);
  UpdateBars(v);
  InvalidateRect(v.wnd, nullptr, FALSE);
  v.stale = true;
  StartIndexing(v);
}

void OnSize(View& v) {
  Measure(v);
  Reach(v, v.top, v.left);
  Rewrap(v);
  uint32_t t = uint32_t(Clamp(v.top, MaxTop(v))), l = uint32_t(Clamp(v.left, MaxLeft(v)));
  if (t != v.top || l != v.left) {
    v.top = t;
    v.left = l;
    InvalidateRect(v.wnd, nullptr, FALSE);
  }
  // The new size repaints the frame, bars included.
  UpdateBars(v, kBoth, true);
}

void Paint(View& v) {
  if (v.hex) return PaintHex(v);
  CoverOpenLine(v);
  uint32_t widest = v.width;
  {
    scoped::PaintDc dc(v.wnd);
    v.stale = false;
    scoped::Selection font(dc, v.font);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    RECT rc;
    GetClientRect(v.wnd, &rc);
    uint32_t cells = v.cols + 1 < kMaxCells ? v.cols + 1 : kMaxCells;
    static char16_t text[2 * kMaxCells + 2];
    static uint8_t widths[2 * kMaxCells + 2];
    static INT dx[2 * kMaxCells + 2];
    uint32_t rowCount = RowCount(v);
    const RECT& area = dc.Area();
    const bool asciiFills = AsciiFillsCells(dc, v.font, v.cellWidth);
    int first = area.top / v.cellHeight, last = (area.bottom + v.cellHeight - 1) / v.cellHeight;
    for (int r = first < 0 ? 0 : first; r < last; ++r) {
      RECT row{rc.left, r * v.cellHeight, rc.right, (r + 1) * v.cellHeight};
      uint64_t index = uint64_t(v.top) + uint32_t(r);
      UINT n = 0;
      RowSpan span;
      bool plain = false;
      if (index < rowCount || (!v.wrap.on && index == rowCount && !IndexComplete(v.file.doc))) {
        span = RowAt(v, uint32_t(index));
        const Line& line = span.text;
        uint32_t shown = cells;
        if (v.wrap.on && span.end.column - span.start.column < shown) shown = span.end.column - span.start.column;
        Cursor end;
        n = RenderCells(line, span.start, span.firstCol, shown, text, widths, &end);
        plain = asciiFills;
        for (UINT i = 0; i < n; ++i) {
          dx[i] = widths[i] * v.cellWidth;
          plain = plain && text[i] >= 0x20 && text[i] <= 0x7E;
        }
        // Tabs and wide characters can make a line wider than its count of
        // code units; the open line's end is not known yet.
        if (!v.wrap.on && index < rowCount) {
          uint32_t w = line.size <= kLongLine ? LineColumns(line) : end.offset >= line.size ? end.column : 0;
          if (w > widest) widest = w;
        }
      }
      ExtTextOutW(dc, 0, row.top, ETO_OPAQUE | ETO_CLIPPED, &row, reinterpret_cast<const wchar_t*>(text), n,
                  n && !plain ? dx : nullptr);
      if (span.line != kNone)
        PaintSelection(v, dc, span, row, reinterpret_cast<const wchar_t*>(text), n, dx);
    }
  }
  if (widest != v.width) {
    v.width = widest;
    UpdateBars(v, kHorz);
  }
}

void OnScroll(View& v, int bar, WPARAM wp) {
  bool vert = bar == SB_VERT;
  int64_t pos = vert ? v.top : v.left, page = vert ? v.rows : v.cols;
  switch (LOWORD(wp)) {
    case SB_LINEUP: pos -= 1; break;
    case SB_LINEDOWN: pos += 1; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM:
      CompleteIndex(v);
      pos = vert ? MaxTop(v) : MaxLeft(v);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The 16-bit position in the message cannot reach past 65535 lines.
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_TRACKPOS;
      if (GetScrollInfo(v.wnd, bar, &si)) pos = si.nTrackPos;
      break;
    }
    default: return;
  }
  if (vert)
    ScrollTo(v, pos, v.left);
  else
    ScrollTo(v, v.top, pos);
}

void OnWheel(View& v, int delta, bool horizontal) {
  int& acc = horizontal ? v.wheelH : v.wheelV;
  acc += delta;
  int notches = acc / WHEEL_DELTA;
  if (!notches) return;
  acc -= notches * WHEEL_DELTA;
  UINT per = 3;
  SystemParametersInfoW(horizontal ? SPI_GETWHEELSCROLLCHARS : SPI_GETWHEELSCROLLLINES, 0, &per, 0);
  int64_t step = per == WHEEL_PAGESCROLL ? (horizontal ? v.cols : v.rows) : per;
  if (horizontal)
    ScrollTo(v, v.top, v.left + notches * step);
  else
    ScrollTo(v, v.top - notches * step, v.left);
}

bool OnKey(View& v, WPARAM key, LPARAM lp) {
  if (OnCommandKey(v, key)) return true;
  if (OnSelectionKey(v, key)) return true;
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  int64_t top = v.top, left = v.left;
  switch (key) {
    case VK_ESCAPE:
      PostMessageW(GetParent(v.wnd), WM_KEYDOWN, key, lp);
      return true;
    case VK_UP: top -= 1; break;
    case VK_DOWN: top += 1; break;
    case VK_LEFT: left -= 1; break;
    case VK_RIGHT: left += 1; break;
    case VK_PRIOR: top -= v.rows; break;
    case VK_NEXT: top += v.rows; break;
    case VK_HOME:
      if (ctrl) top = 0;
      left = 0;
      break;
    case VK_END:
      CompleteIndex(v);
      if (ctrl) {
        top = MaxTop(v);
        left = 0;
      } else {
        left = MaxLeft(v);
      }
      break;
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
      return false;
    default:
      // F3, F7, Ctrl+F and the like are the host's.
      PostMessageW(GetParent(v.wnd), WM_KEYDOWN, key, lp);
      return true;
  }
  ScrollTo(v, top, left);
  return true;
}


void ScrollView(View& v, int64_t top, int64_t left) { ScrollTo(v, top, left); }

uint32_t RowCount(const View& v) {
  if (v.hex) return HexRowCount(v.file.size);
  return v.wrap.on ? v.wrap.total : v.file.doc.lines.count;
}

RowSpan RowAt(View& v, uint32_t row) {
  if (v.wrap.on) return WrapRowAt(v, row);
  RowSpan s;
  const Document& doc = v.file.doc;
  // Below the lines known, the one the index is still reading.
  bool known = row < doc.lines.count;
  if (!known && (row != doc.lines.count || IndexComplete(doc))) return s;
  s.line = row;
  s.text = known ? LineAt(doc, row, CodePageTable(v)) : OpenLine(doc, CodePageTable(v));
  s.start = LeftEdgeOf(v, s.text, row);
  s.firstCol = v.left;
  s.end = {s.text.size, kNone};
  return s;
}

void FinishIndex(View& v) { CompleteIndex(v); }

void StartIndexing(View& v) {
  if (!IndexComplete(v.file.doc)) SetTimer(v.wnd, kIndexTimer, 0, nullptr);
}

// One bounded step; nothing here waits or lets other messages in, and the
// window's timers end with it.
void IndexStep(View& v) {
  Document& doc = v.file.doc;
  if (!IndexComplete(doc)) {
    uint32_t before = doc.lines.count;
    ExtendIndex(doc, kIndexStep);
    TakeGrowth(v, before);
  }
  if (IndexComplete(doc)) KillTimer(v.wnd, kIndexTimer);
}

}  // namespace pell::viewer
