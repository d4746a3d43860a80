// The viewer's window class and its window procedure.
#include "Window.h"

#include <windowsx.h>

#include "Caret.h"
#include "Cells.h"
#include "Follow.h"
#include "Font.h"
#include "Keys.h"
#include "Margins.h"
#include "Menu.h"
#include "Paint.h"
#include "Relayout.h"
#include "Selection.h"
#include "Sync.h"
#include "SystemText.h"
#include "Zoom.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace pell::viewer {

namespace {

const wchar_t kClassName[] = L"PellTextView";

// Newer than the headers of older systems.
constexpr UINT kDpiChangedAfterParent = 0x02E3;

bool g_classRegistered;  // by this module, which must unregister it

// Handed through CreateWindowExW to WM_NCCREATE.
struct CreateParams {
  View* view;
  bool adopted;  // the window took the view and frees it when destroyed
};

void OnCreate(View& v) {
  v.dpi = DpiOf(v.wnd);
  v.layout.page = CodePageOf(v.PageId());
  v.script = ScriptOf(v.file.doc, v.layout.page);
  const SharedFont& font = FontFor(v.dpi, CharsetOf(v.script), v.points);
  v.font = font.handle;
  v.cellWidth = font.cellWidth;
  v.cellHeight = font.cellHeight;
  StartLayout(v.layout, &v.file.doc, v.layout.page, v.layout.hex);
  FitGutter(v);
  StartIndexing(v);
  StartFollowing(v);
}

// The menu's own message loop may have seen the window closed.
void RunMenu(View& v, LPARAM at) {
  HWND wnd = v.wnd;
  UINT id = PickFromMenu(v, at);
  if (id && ViewOf(wnd) == &v) OnCommand(v, id);
}

LRESULT ViewProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  View* v = reinterpret_cast<View*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
  // Only binds the view: the set-up waits for WM_CREATE, when the window
  // is whole.
  if (msg == WM_NCCREATE) {
    CreateParams* params = static_cast<CreateParams*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    params->adopted = true;
    v = params->view;
    v->wnd = wnd;
    SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(v));
  }
  if (!v) return DefWindowProcW(wnd, msg, wp, lp);
  switch (msg) {
    case WM_CREATE: OnCreate(*v); return 0;
    case WM_SIZE:
      Resize(*v, true);  // the new size repaints the frame, bars included
      // The status line sits at the bottom, wherever that now is. A window
      // not shown yet is drawn whole once it is, and each call costs some
      // systems a trip to the server.
      if (v->statusLine && IsWindowVisible(wnd)) InvalidateRect(wnd, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
      OnPaint(*v);
      ShowCaretAt(*v);
      return 0;
    case WM_SETFOCUS: OnFocus(*v, true); return 0;
    case WM_KILLFOCUS: OnFocus(*v, false); return 0;
    case WM_SETCURSOR:
      if (OnSetCursor(*v, lp)) return TRUE;
      break;
    case WM_VSCROLL: OnScroll(*v, SB_VERT, wp); return 0;
    case WM_HSCROLL: OnScroll(*v, SB_HORZ, wp); return 0;
    case WM_MOUSEWHEEL:
      if (LOWORD(wp) & MK_CONTROL)
        OnZoomWheel(*v, GET_WHEEL_DELTA_WPARAM(wp));
      else if (LOWORD(wp) & MK_SHIFT)
        OnWheel(*v, -GET_WHEEL_DELTA_WPARAM(wp), true);
      else
        OnWheel(*v, GET_WHEEL_DELTA_WPARAM(wp), false);
      return 0;
    case WM_MOUSEHWHEEL: OnWheel(*v, GET_WHEEL_DELTA_WPARAM(wp), true); return 0;
    case WM_KEYDOWN:
      if (OnKey(*v, wp, lp)) return 0;
      break;
    case WM_TIMER:
      if (wp == kIndexTimer) {
        OnIndexTimer(*v);
        return 0;
      }
      if (wp == kDragTimer) {
        OnDragTimer(*v);
        return 0;
      }
      if (wp == kFollowTimer) {
        OnFollowTimer(*v);
        return 0;
      }
      break;
    case kIndexMore: OnIndexTimer(*v); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(v->font);
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
    // The selection counts from the rows' left edge, right of the gutter.
    case WM_LBUTTONDOWN:
      OnMouseDown(*v, GET_X_LPARAM(lp) - GutterWidth(*v), GET_Y_LPARAM(lp), (wp & MK_SHIFT) != 0);
      v->caretPlaced = !v->layout.hex;
      ShowCaretAt(*v);
      return 0;
    case WM_LBUTTONDBLCLK: OnDoubleClick(*v, GET_X_LPARAM(lp) - GutterWidth(*v), GET_Y_LPARAM(lp)); return 0;
    case WM_MOUSEMOVE: OnMouseMove(*v, GET_X_LPARAM(lp) - GutterWidth(*v), GET_Y_LPARAM(lp)); return 0;
    case WM_LBUTTONUP: OnMouseUp(*v); return 0;
    case WM_CAPTURECHANGED: EndDrag(*v); return 0;
    // The menu key opens the menu on its release, here on every system, so
    // that DefWindowProc never opens it a second time.
    case WM_KEYUP:
      if (wp == VK_APPS) {
        RunMenu(*v, -1);
        return 0;
      }
      break;
    // The right button's release and Shift+F10 come here through
    // DefWindowProc.
    case WM_RBUTTONDOWN: SetFocus(wnd); return 0;
    case WM_CONTEXTMENU: RunMenu(*v, lp); return 0;
    case WM_COMMAND:
      if (OnCommand(*v, LOWORD(wp))) return 0;
      break;
    // A top-level window is told in WM_DPICHANGED, a child after its parent.
    case WM_DPICHANGED: FollowDpi(*v, HIWORD(wp)); return 0;
    case kDpiChangedAfterParent: FollowDpi(*v, DpiOf(wnd)); return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
      FreeFile(v->file);
      FreeLayout(v->layout);
      HeapFree(GetProcessHeap(), 0, v);
      return 0;
  }
  return DefWindowProcW(wnd, msg, wp, lp);
}

// Any message may read the file's bytes: one cut under them ends nothing.
LRESULT CALLBACK WndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  View* v = reinterpret_cast<View*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
  if (!v || msg == WM_NCDESTROY) return ViewProc(wnd, msg, wp, lp);
  LRESULT result = 0;
  OnViewBytes(*v, [&] { result = ViewProc(wnd, msg, wp, lp); });
  return result;
}

}  // namespace

HINSTANCE Self() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

// Registered once, and not again while this or another copy of the module
// holds it.
bool RegisterViewClass() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (GetClassInfoExW(Self(), kClassName, &wc)) return true;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = WndProc;
  wc.hInstance = Self();
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kClassName;
  g_classRegistered = RegisterClassExW(&wc) != 0;
  return g_classRegistered;
}

void UnregisterViewClass() {
  if (g_classRegistered) UnregisterClassW(kClassName, Self());
  g_classRegistered = false;
}

HWND CreateViewWindow(HWND parent, View* v, bool& adopted) {
  RECT rc{};
  GetClientRect(parent, &rc);
  CreateParams params{v, false};
  HWND wnd = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_CLIPSIBLINGS, 0,
                             0, rc.right, rc.bottom, parent, nullptr, Self(), &params);
  adopted = params.adopted;
  return wnd;
}

View* ViewOf(HWND wnd) {
  wchar_t name[32];
  if (!wnd || !GetClassNameW(wnd, name, 32) || lstrcmpW(name, kClassName) != 0) return nullptr;
  return reinterpret_cast<View*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
}

}  // namespace pell::viewer
