/*
 * Reads what windows show by copying pixels from the screen, so whatever covers a window is read
 * in its place. ReadIconKind compares a message box's icon with the system icons. The ViewerRows
 * methods turn client areas into screen rectangles and pass them to InkIn or ColourIn, which both
 * count through CountIn. ViewerRowHeight supplies the row height such counts depend on.
 */
#include "screen_pixels.h"

#include <vector>

#include "BuildNames.h"
#include "Lister.h"
#include "ModulePath.h"
#include "Scoped.h"
#include "window_query.h"

namespace pelltest {
namespace {

HWND IconOf(HWND box) {
  HWND icon = nullptr;
  for (HWND c : ChildWindows(box)) {
    if (ClassName(c) == "Static" && (GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && IsWindowVisible(c))
      icon = c;
  }
  return icon;
}

bool OnScreen(const RECT& r) {
  // The virtual screen spans all monitors and may start below zero: left -1920 with width 3840
  // gives right 1920.
  RECT screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0};
  screen.right = screen.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  screen.bottom = screen.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
  return r.left >= screen.left && r.top >= screen.top && r.right <= screen.right && r.bottom <= screen.bottom;
}

// A box is centred on the screen: one wider than the screen has its icon,
// at its left edge, off the screen.
void BringOnScreen(HWND box, HWND icon) {
  if (OnScreen(WindowRect(icon))) return;
  // Moves the box's top left corner to that of the virtual screen, keeping its size, order and
  // activation.
  SetWindowPos(box, nullptr, GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  WaitUntil([&] { return OnScreen(WindowRect(icon)); }, 2000);
}

}  // namespace

const char* ToString(IconKind kind) {
  switch (kind) {
    case IconKind::None: return "none";
    case IconKind::Error: return "error";
    case IconKind::Question: return "question";
    case IconKind::Warning: return "warning";
    case IconKind::Information: return "information";
    default: return "unknown";
  }
}

IconKind ReadIconKind(HWND box) {
  HWND icon = IconOf(box);
  DWORD_PTR shown = 0;
  // Only an answer of zero proves that there is no icon; a timeout goes on to the pixels.
  if (!icon || (SendMessageTimeoutA(icon, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &shown) && !shown))
    return IconKind::None;
  BringOnScreen(box, icon);
  // Read after BringOnScreen, which may have moved the icon.
  const RECT r = WindowRect(icon);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return IconKind::Unknown;

  scoped::WindowDc screen(nullptr);
  scoped::MemoryDc shot(screen), ref(screen);
  scoped::GdiObject<HBITMAP> shotBmp(CreateCompatibleBitmap(screen, w, h)),
      refBmp(CreateCompatibleBitmap(screen, w, h));
  // Locals are destroyed in reverse order, so the selections end before the bitmaps and DCs they
  // use.
  scoped::Selection shotSel(shot, shotBmp), refSel(ref, refBmp);

  struct Candidate {
    IconKind kind;
    LPCSTR id;
  } candidates[] = {{IconKind::Error, IDI_HAND},
                    {IconKind::Question, IDI_QUESTION},
                    {IconKind::Warning, IDI_EXCLAMATION},
                    {IconKind::Information, IDI_ASTERISK}};
  IconKind result = IconKind::Unknown;
  // The box may not have painted yet: retry for a moment.
  WaitUntil(
      [&] {
        BitBlt(shot, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
        COLORREF background = GetPixel(shot, 0, 0);
        for (const Candidate& c : candidates) {
          scoped::GdiObject<HBRUSH> brush(CreateSolidBrush(background));
          RECT all{0, 0, w, h};
          FillRect(ref, &all, brush);
          DrawIcon(ref, 0, 0, LoadIconA(nullptr, c.id));
          int same = 0;
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) same += GetPixel(shot, x, y) == GetPixel(ref, x, y);
          // One differing pixel rejects a candidate, so a box still being painted leads to another
          // try.
          if (same == w * h) {
            result = c.kind;
            return true;
          }
        }
        return false;
      },
      2000);
  return result;
}

namespace {

// DIB pixels are 0x00RRGGBB, a COLORREF is 0x00BBGGRR.
DWORD PixelOf(COLORREF c) { return (DWORD(GetRValue(c)) << 16) | (DWORD(GetGValue(c)) << 8) | GetBValue(c); }

// Pixels of `area` that are (or, with `other`, are not) `colour`.
int CountIn(HDC dc, const RECT& area, COLORREF colour, bool other) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  if (w <= 0 || h <= 0) return -1;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  // With the rows top-down and 32 bits a pixel there is no padding, so the counting loop can run
  // through w * h values in one go.
  bi.bmiHeader.biHeight = -h;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  scoped::GdiObject<HBITMAP> bmp(CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bmp) return -1;
  scoped::MemoryDc mem(dc);
  scoped::Selection selected(mem, bmp);
  if (!BitBlt(mem, 0, 0, w, h, dc, area.left, area.top, SRCCOPY)) return -1;
  // GDI may batch drawing calls, and the bits are read directly below, so the copy must be
  // finished first.
  GdiFlush();
  const DWORD pixel = PixelOf(colour);
  const DWORD* px = static_cast<const DWORD*>(bits);
  int n = 0;
  // The mask drops the unused top byte. With `other` true the differing pixels count, with false
  // the equal ones.
  for (size_t i = 0, all = size_t(w) * h; i < all; ++i) n += ((px[i] & 0xFFFFFF) != pixel) == other;
  return n;
}

}  // namespace

int InkIn(HDC dc, const RECT& area) { return CountIn(dc, area, GetSysColor(COLOR_WINDOW), true); }

int ColourIn(HDC dc, const RECT& area, COLORREF colour) { return CountIn(dc, area, colour, false); }

int ViewerRows::InkInBand(int top, int height) const {
  RECT c = ClientRect(view_);
  // A band that is only partly visible counts as outside. With height 16 and a client height of
  // 100, row 5 ends at 96 and is read, while row 6 would end at 112 and gives -1.
  if (c.right <= 0 || top < 0 || top + height > c.bottom) return -1;
  POINT origin{0, top};
  ClientToScreen(view_, &origin);
  scoped::WindowDc screen(nullptr);
  return InkIn(screen, RECT{origin.x, origin.y, origin.x + c.right, origin.y + height});
}

int ViewerRows::Ink(int row) const { return InkInBand(row * height_, height_); }

// Stops at an empty row and also at one outside the client area, since -1 is not above 0 either;
// `most` caps the result.
int ViewerRows::Inked(int most) const {
  int rows = 0;
  while (rows < most && Ink(rows) > 0) ++rows;
  return rows;
}

int ViewerRows::InkInView() const { return InkInBand(0, ClientRect(view_).bottom); }

int ViewerRows::HighlightInView() const {
  RECT c = ClientRect(view_);
  POINT origin{0, 0};
  ClientToScreen(view_, &origin);
  scoped::WindowDc screen(nullptr);
  return ColourIn(screen, RECT{origin.x, origin.y, origin.x + c.right, origin.y + c.bottom},
                  GetSysColor(COLOR_HIGHLIGHT));
}

bool ViewerRows::PaintAndWait(const std::function<bool()>& cond, DWORD ms) const {
  // If the paint request fails, the result is false without any wait.
  return PaintNow(view_) && WaitUntil(cond, ms);
}

// The row height of the viewer's font, from a copy of the built viewer in
// this process. Not asked of the host: a thread started in a process that is
// busy in the C library's allocator (while painting, say) deadlocks it under
// Wine, whose thread creation runs from a signal and allocates again.
int ViewerRowHeight() {
  // Measured once per process; later calls return the same number, even a 0 from a failed try.
  static const int height = [] {
    HMODULE viewer = LoadLibraryA((ExeFolderOf() + PELL_PLUGIN_FILE).c_str());
    auto load =
        viewer ? reinterpret_cast<ListLoadProc*>(reinterpret_cast<void*>(GetProcAddress(viewer, "ListLoad"))) : nullptr;
    auto close =
        viewer
            ? reinterpret_cast<ListCloseWindowProc*>(reinterpret_cast<void*>(GetProcAddress(viewer, "ListCloseWindow")))
            : nullptr;
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    // The NUL device opens without a file on disk and reads as empty.
    char empty[] = "NUL";
    // Loaded only if ListCloseWindow was found too, so that the view can be closed again.
    HWND view = load && close && parent ? load(parent, empty, 0) : nullptr;
    int h = 0;
    if (view) {
      HFONT font = reinterpret_cast<HFONT>(SendMessageA(view, WM_GETFONT, 0, 0));
      scoped::WindowDc screen(nullptr);
      scoped::Selection chosen(screen, font);
      TEXTMETRICA tm;
      // A view that reports no font leaves the height at 0.
      if (font && GetTextMetricsA(screen, &tm)) h = tm.tmHeight;
      close(view);
    }
    // The parent goes last, after the viewer has closed its own window.
    if (parent) DestroyWindow(parent);
    return h;
  }();
  return height;
}

}  // namespace pelltest
