// Scrolling, painting and input of one viewer window.
#include <climits>

#include "ScopedGdi.h"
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

// Each redraw of a scroll bar is costly on some systems: set only what changed.
void UpdateBars(View& v, int which = kBoth) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  BOOL redraw = IsWindowVisible(v.wnd);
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

void ScrollTo(View& v, int64_t top, int64_t left) {
  uint32_t t = uint32_t(Clamp(top, MaxTop(v)));
  uint32_t l = uint32_t(Clamp(left, MaxLeft(v)));
  if (t == v.top && l == v.left) return;
  int which = (t != v.top ? kVert : 0) | (l != v.left ? kHorz : 0);
  int64_t dy = (int64_t(v.top) - t) * v.cellHeight, dx = (int64_t(v.left) - l) * v.cellWidth;
  v.top = t;
  v.left = l;
  if (dy > -32768 && dy < 32768 && dx > -32768 && dx < 32768)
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
  v.width = v.file.doc.lines.longest;
  if (v.hex) v.width = kHexRowWidth;
  for (ResumePoint& r : v.resume) r = ResumePoint{};
  FollowScript(v);
  ClearSelection(v);
  FreeWrap(v);
  Rewrap(v);
  UpdateBars(v);
  InvalidateRect(v.wnd, nullptr, FALSE);
}

void OnSize(View& v) {
  Measure(v);
  Rewrap(v);
  uint32_t t = uint32_t(Clamp(v.top, MaxTop(v))), l = uint32_t(Clamp(v.left, MaxLeft(v)));
  if (t != v.top || l != v.left) {
    v.top = t;
    v.left = l;
    InvalidateRect(v.wnd, nullptr, FALSE);
  }
  UpdateBars(v);
}

void Paint(View& v) {
  if (v.hex) return PaintHex(v);
  uint32_t widest = v.width;
  {
    scoped::PaintDc dc(v.wnd);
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
    int first = area.top / v.cellHeight, last = (area.bottom + v.cellHeight - 1) / v.cellHeight;
    for (int r = first < 0 ? 0 : first; r < last; ++r) {
      RECT row{rc.left, r * v.cellHeight, rc.right, (r + 1) * v.cellHeight};
      uint64_t index = uint64_t(v.top) + uint32_t(r);
      UINT n = 0;
      RowSpan span;
      if (index < rowCount) {
        span = RowAt(v, uint32_t(index));
        const Line& line = span.text;
        uint32_t shown = cells;
        if (v.wrap.on && span.end.column - span.start.column < shown) shown = span.end.column - span.start.column;
        Cursor end;
        n = RenderCells(line, span.start, span.firstCol, shown, text, widths, &end);
        for (UINT i = 0; i < n; ++i) dx[i] = widths[i] * v.cellWidth;
        // Tabs and wide characters can make a line wider than its count of
        // code units.
        if (!v.wrap.on) {
          uint32_t w = line.size <= kLongLine ? LineColumns(line) : end.offset >= line.size ? end.column : 0;
          if (w > widest) widest = w;
        }
      }
      ExtTextOutW(dc, 0, row.top, ETO_OPAQUE | ETO_CLIPPED, &row, reinterpret_cast<const wchar_t*>(text), n,
                  n ? dx : nullptr);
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
  int64_t end = vert ? MaxTop(v) : MaxLeft(v);
  switch (LOWORD(wp)) {
    case SB_LINEUP: pos -= 1; break;
    case SB_LINEDOWN: pos += 1; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = end; break;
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
  if (row >= v.file.doc.lines.count) return s;
  s.line = row;
  s.text = LineAt(v.file.doc, row, CodePageTable(v));
  s.start = LeftEdgeOf(v, s.text, row);
  s.firstCol = v.left;
  s.end = {s.text.size, kNone};
  return s;
}

}  // namespace pell::viewer
