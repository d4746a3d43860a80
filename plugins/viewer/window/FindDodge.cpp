// Moving the Find box off the match.
#include "FindDodge.h"

#include "Margins.h"
#include "Rows.h"

namespace pell::viewer {

namespace {

// The match's rows on the screen, as wide as the rows area; false when no
// row of it is in view.
bool MatchOnScreen(View& v, FileOffset from, FileOffset to, RECT& out) {
  Layout& l = v.layout;
  uint32_t first = RowOfOffset(l, from), last = RowOfOffset(l, to > from ? to - 1 : from);
  if (last < l.top || first >= l.top + l.rows) return false;
  if (first < l.top) first = l.top;
  if (last >= l.top + l.rows) last = l.top + l.rows - 1;
  RECT rc;
  GetClientRect(v.wnd, &rc);
  out = RECT{GutterWidth(v), int(first - l.top) * v.cellHeight, rc.right, int(last - l.top + 1) * v.cellHeight};
  MapWindowPoints(v.wnd, nullptr, reinterpret_cast<POINT*>(&out), 2);
  return true;
}

}  // namespace

void MoveFinderOffMatch(View& v, FileOffset from, FileOffset to) {
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  if (!GetGUIThreadInfo(GetCurrentThreadId(), &gui)) return;
  HWND box = gui.hwndActive;
  if (!box || box == GetAncestor(v.wnd, GA_ROOT) || !(GetWindowLongW(box, GWL_STYLE) & WS_POPUP)) return;
  RECT match, b, both;
  if (!MatchOnScreen(v, from, to, match) || !GetWindowRect(box, &b) || !IntersectRect(&both, &b, &match)) return;
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (!GetMonitorInfoW(MonitorFromRect(&match, MONITOR_DEFAULTTONEAREST), &mi)) return;
  const RECT& work = mi.rcWork;
  int height = b.bottom - b.top;
  bool roomAbove = match.top - work.top >= height, roomBelow = work.bottom - match.bottom >= height;
  // The nearer side first, so the box moves the least.
  bool belowFirst = b.top + b.bottom >= match.top + match.bottom;
  int y;
  if (roomBelow && (belowFirst || !roomAbove))
    y = match.bottom;
  else if (roomAbove)
    y = match.top - height;
  else
    y = work.bottom - match.bottom >= match.top - work.top ? work.bottom - height : work.top;
  SetWindowPos(box, nullptr, b.left, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace pell::viewer
