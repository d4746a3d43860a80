// Scrolling by the keys, the scroll bars and the wheel.
#include "Keys.h"

#include <climits>

#include "GoTo.h"
#include "Menu.h"
#include "Rows.h"
#include "Scrolling.h"
#include "Selection.h"
#include "Sync.h"
#include "Zoom.h"

namespace pell::viewer {

// Turns scroll bar messages, wheel movement and keys into a wanted top row and left column for
// ScrollView. Positions are signed 64-bit values, so one step up from row 0 asks for -1 and does
// not wrap. OnKey offers a key to the commands, Go to, the selection and the zoom before it
// scrolls, and posts keys it has no use for to the parent window.
void OnScroll(View& v, int bar, WPARAM wp) {
  const Layout& l = v.layout;
  bool vert = bar == SB_VERT;
  int64_t pos = vert ? l.top : l.left, page = vert ? l.rows : l.cols;
  switch (LOWORD(wp)) {
    case SB_LINEUP: pos -= 1; break;
    case SB_LINEDOWN: pos += 1; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM:
      IndexWholeFile(v, true);  // the far ends are what is truly last
      pos = vert ? MaxTop(l) : MaxLeft(l);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The 16-bit position in the message cannot reach past 65535 lines.
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_TRACKPOS;
      if (GetScrollInfo(v.wnd, bar, &si)) pos = BarPlace(l, vert, si.nTrackPos);
      break;
    }
    default: return;
  }
  if (vert)
    ScrollView(v, pos, l.left);
  else
    ScrollView(v, l.top, pos);
}

void OnWheel(View& v, int delta, bool horizontal) {
  int& acc = horizontal ? v.wheelH : v.wheelV;
  acc += delta;
  // Fine wheels send parts of a notch: three deltas of 50 make 150, which scrolls one notch and
  // keeps 30. Division rounds toward zero, so -150 likewise leaves -30.
  int notches = acc / WHEEL_DELTA;
  if (!notches) return;
  acc -= notches * WHEEL_DELTA;
  // Stays 3 if the system setting cannot be read.
  UINT per = 3;
  SystemParametersInfoW(horizontal ? SPI_GETWHEELSCROLLCHARS : SPI_GETWHEELSCROLLLINES, 0, &per, 0);
  const Layout& l = v.layout;
  // Signed, because `notches` may be negative and would wrap when multiplied by an unsigned step.
  int64_t step = per == WHEEL_PAGESCROLL ? (horizontal ? l.cols : l.rows) : per;
  // A positive delta means right on a horizontal wheel but up on a vertical one, hence the
  // opposite signs.
  if (horizontal)
    ScrollView(v, l.top, l.left + notches * step);
  else
    ScrollView(v, l.top - notches * step, l.left);
}

bool OnKey(View& v, WPARAM key, LPARAM lp) {
  if (OnCommandKey(v, key)) return true;
  if (key == 'G' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_MENU) >= 0) {
    OpenGoTo(v);
    return true;
  }
  if (OnSelectionKey(v, key)) return true;
  if (OnZoomKey(v, key)) return true;
  const Layout& l = v.layout;
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  int64_t top = l.top, left = l.left;
  switch (key) {
    case VK_UP: top -= 1; break;
    case VK_DOWN: top += 1; break;
    case VK_LEFT: left -= 1; break;
    case VK_RIGHT: left += 1; break;
    case VK_PRIOR: top -= l.rows; break;
    case VK_NEXT: top += l.rows; break;
    case VK_HOME:
      if (ctrl) top = 0;
      left = 0;
      break;
    case VK_END:
      // Indexed before MaxTop, RowCount and MaxLeft are read, as `l` refers to the live layout.
      IndexWholeFile(v, true);
      if (ctrl) {
        // The last line's end, which may be the only line's.
        top = MaxTop(l);
        left = RowCount(l) ? LeftShowingEnd(v.layout, RowCount(l) - 1) : 0;
      } else {
        left = MaxLeft(l);
      }
      break;
    // A modifier pressed alone neither scrolls nor goes to the parent.
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU: return false;
    default:
      // Escape, F3, F7, Ctrl+F and the like are the host's.
      PostMessageW(GetParent(v.wnd), WM_KEYDOWN, key, lp);
      return true;
  }
  ScrollView(v, top, left);
  return true;
}

}  // namespace pell::viewer
