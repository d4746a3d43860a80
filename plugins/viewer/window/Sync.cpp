// The window follows its layout.
#include "Sync.h"

#include "Margins.h"
#include "Rows.h"
#include "Scrolling.h"

namespace pell::viewer {

namespace {

struct Cells {
  uint32_t rows, cols;
};

// A bar whose page holds its whole range has no thumb: set with
// SIF_DISABLENOSCROLL it is disabled, and looks the same whatever its range.
bool Thumbless(const SCROLLINFO& si) { return si.nMax - si.nMin < int(si.nPage > 1 ? si.nPage : 1); }

// Each redraw of a scroll bar is costly on some systems: set only what
// changed, and draw nothing that a repaint of the frame draws anyway, nor
// a bar that has no thumb before and after (the lines of a big file known
// at last may widen a bar that still has nothing to scroll).
void UpdateBars(View& v, int which, bool frameRepaints) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  bool redraw = !frameRepaints && IsWindowVisible(v.wnd);
  const int bars[] = {SB_VERT, SB_HORZ};
  for (int bar : bars) {
    if (!(which & (bar == SB_VERT ? kVert : kHorz))) continue;
    BarRange r = bar == SB_VERT ? VerticalBar(v.layout) : HorizontalBar(v.layout);
    si.nMax = int(r.max);
    si.nPage = r.page;
    si.nPos = int(r.pos);
    SCROLLINFO was{};
    was.cbSize = sizeof was;
    was.fMask = SIF_RANGE | SIF_PAGE;
    bool same = Thumbless(si) && GetScrollInfo(v.wnd, bar, &was) && Thumbless(was);
    SetScrollInfo(v.wnd, bar, &si, redraw && !same);
  }
}

// The rows area in whole cells: the client less the status line and the
// gutter, one cell at least.
Cells Measure(const View& v) {
  RECT rc;
  GetClientRect(v.wnd, &rc);
  int r = (rc.bottom - StatusHeight(v)) / v.cellHeight, c = (rc.right - GutterWidth(v)) / v.cellWidth;
  return {r > 1 ? uint32_t(r) : 1, c > 1 ? uint32_t(c) : 1};
}

bool Fitted(const View& v) {
  Cells c = Measure(v);
  return c.rows == v.layout.rows && c.cols == v.layout.cols;
}

}  // namespace

void TakeDamage(View& v, bool frameRepaints, bool barsLater) {
  Damage d = v.layout.damage;
  v.layout.damage = Damage{};
  if (d.fromRow != kNone) {
    RECT rc;
    GetClientRect(v.wnd, &rc);
    rc.top = int(d.fromRow) * v.cellHeight;
    InvalidateRect(v.wnd, &rc, FALSE);
    v.stale = true;
  }
  // More lines known may widen the gutter, which narrows the rows; hex
  // rows have none.
  if (d.bars && (FitGutter(v) || !Fitted(v))) {
    Resize(v, frameRepaints);
    InvalidateRect(v.wnd, nullptr, FALSE);
  }
  if (d.movedRows || d.movedCols) {
    int64_t dy = d.movedRows * v.cellHeight, dx = d.movedCols * v.cellWidth;
    // Only the rows move: the status line stays, and so does the gutter
    // when they move sideways.
    RECT rows;
    GetClientRect(v.wnd, &rows);
    rows.bottom -= StatusHeight(v);
    if (dx) rows.left = GutterWidth(v);
    bool split = dx && dy && rows.left;
    if (!v.stale && !split && dy > -32768 && dy < 32768 && dx > -32768 && dx < 32768)
      ScrollWindowEx(v.wnd, int(dx), int(dy), &rows, &rows, nullptr, nullptr, SW_INVALIDATE);
    else
      InvalidateRect(v.wnd, nullptr, FALSE);
  }
  if (d.bars || d.movedRows || d.movedCols) InvalidateStatusLine(v);
  if (d.bars && barsLater)
    v.layout.damage.bars |= d.bars;
  else if (d.bars)
    UpdateBars(v, d.bars, frameRepaints);
}

void ScrollView(View& v, int64_t top, int64_t left) {
  ScrollTo(v.layout, top, left);
  TakeDamage(v);
}

void Resize(View& v, bool frameRepaints) {
  Cells c = Measure(v);
  // Another width wraps every line again.
  WithWrapProgress(v, [&] { SetGeometry(v.layout, c.rows, c.cols); });
  TakeDamage(v, frameRepaints);
}

// Step by step, so that a long index says how far it is; it cannot stop,
// as what asked for it needs every line.
void IndexWholeFile(View& v, bool scrollFollows) {
  if (!v.layout.hex && !IndexComplete(v.file.doc)) {
    Progress p = BeginProgress(v, L"Indexing", kIndexQuietMs, false);
    while (!IndexStep(v.layout)) StepProgress(p, v.file.doc.scan.scanned, v.file.doc.size);
    EndProgress(p);
  }
  TakeDamage(v, false, scrollFollows);
}

// The bars first show the growth a while after the first paint: an index
// done by then sets them once, at its end.
void StartIndexing(View& v) {
  if (IndexComplete(v.file.doc)) return;
  v.barsDueAt = GetTickCount() + kIndexBarsMs;
  SetTimer(v.wnd, kIndexTimer, 0, nullptr);
}

// The window's timers end with it. A slice goes on while nothing waits for
// the thread; when it ends with the queue still empty the next one is
// posted, since the timer alone would leave the processor idle between
// ticks. Whatever waits goes first, and the timer resumes after it. Setting
// the scroll bars can cost more than a slice: their growth is shown a few
// times a second and for a tenth of the time at most, rows that came into
// view at once.
void OnIndexTimer(View& v) {
  const UINT waiting = QS_INPUT | QS_PAINT | QS_POSTMESSAGE | QS_SENDMESSAGE | QS_HOTKEY;
  LARGE_INTEGER freq, start, now;
  QueryPerformanceFrequency(&freq);
  QueryPerformanceCounter(&start);
  const LONGLONG slice = freq.QuadPart * kIndexSliceMs / 1000;
  bool done = false, idle = true;
  for (;;) {
    done = IndexStep(v.layout);
    idle = HIWORD(GetQueueStatus(waiting)) == 0;
    QueryPerformanceCounter(&now);
    if (done || !idle || now.QuadPart - start.QuadPart >= slice) break;
  }
  DWORD shown = GetTickCount();
  if (done || v.layout.damage.fromRow != kNone || int(shown - v.barsDueAt) >= 0) {
    TakeDamage(v);
    DWORD took = GetTickCount() - shown;
    v.barsDueAt = shown + (10 * took > kIndexBarsMs ? 10 * took : kIndexBarsMs);
  }
  if (done)
    KillTimer(v.wnd, kIndexTimer);
  else if (idle && HIWORD(GetQueueStatus(waiting)) == 0)
    PostMessageW(v.wnd, kIndexMore, 0, 0);
}

}  // namespace pell::viewer
