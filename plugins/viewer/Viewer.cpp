// The viewer's window and the plug-in's exported entry points.
#include <windows.h>

#include <climits>
#include <cstdint>

#include "Text.h"

// The linker places this symbol at the start of the module, so its address is the DLL's own
// HINSTANCE. Self() therefore works without DllMain having to store a handle.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

using namespace pell::viewer;

const wchar_t kClassName[] = L"PellTextView";
// Files beyond this are not worth a 32-bit address space.
constexpr int64_t kMaxFileSize = 1ll << 30;
// Lines longer than this keep where the last paint stopped, so that paging
// through a one-line file does not walk it from its start again.
constexpr uint32_t kLongLine = 4096;
constexpr uint32_t kMaxCells = 1024;
constexpr int kMarks = 8;

char16_t gAnsi[256];
bool gAnsiReady;
bool gClassReady;

// Ownership moves by plain copy: whoever holds the last live copy must call FreeFile once. For an
// empty file bytes stays null and size 0.
struct File {
  uint8_t* bytes = nullptr;  // a view of the file
  uint32_t size = 0;
  Document doc;
};

// Where the last paint of a long line began, so the next paint can resume there. kNone marks a
// slot not yet used.
struct Mark {
  uint32_t line = kNone;
  Cursor at;
};

// One per window, on the process heap, with its address in the window's GWLP_USERDATA from
// WM_NCCREATE to WM_NCDESTROY. top and left count lines and columns, not pixels; cw and ch turn
// them into pixels.
struct View {
  HWND wnd = nullptr;
  File file;
  HFONT font = nullptr;
  int cw = 8, ch = 16;
  uint32_t top = 0, left = 0;
  uint32_t rows = 1, cols = 1;  // whole rows and columns that fit
  uint32_t width = 0;           // columns of the widest line known
  int wheelV = 0, wheelH = 0;
  Mark marks[kMarks];
};

HINSTANCE Self() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

void BuildAnsiTable() {
  if (gAnsiReady) return;
  for (int b = 0; b < 256; ++b) {
    char c = char(b);
    wchar_t w = 0;
    // MB_ERR_INVALID_CHARS makes the conversion fail for a byte that has no meaning alone, such as
    // a lead byte of a double-byte code page. Such bytes become kInvalid.
    gAnsi[b] = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &c, 1, &w, 1) == 1 ? char16_t(w)
                                                                                    : kInvalid;
  }
  gAnsiReady = true;
}

void FreeFile(File& f) {
  CloseDocument(f.doc);
  if (f.bytes) UnmapViewOfFile(f.bytes);
  // The reset leaves no pointer behind, so a second call does not unmap the view again.
  f = File{};
}

// The file is mapped, not copied: the index pass is then the only walk over
// its bytes, and the system keeps others from truncating it under the view.
bool LoadFile(const char* path, File& out) {
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  File f;
  LARGE_INTEGER size;
  // The limit of 2^30 bytes also keeps the later cast of the size to uint32_t exact.
  bool ok = GetFileSizeEx(h, &size) && size.QuadPart <= kMaxFileSize;
  // Windows refuses to map an empty file, so one skips the mapping and is opened with a null
  // pointer and size 0 instead of failing.
  if (ok && size.QuadPart > 0) {
    HANDLE m = CreateFileMappingA(h, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (m) {
      f.bytes = static_cast<uint8_t*>(MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0));
      // A mapped view keeps its mapping alive, so both handles can be closed here and only the
      // view is left for FreeFile to release.
      CloseHandle(m);
    }
    ok = f.bytes != nullptr;
    f.size = uint32_t(size.QuadPart);
  }
  CloseHandle(h);
  if (ok) ok = OpenDocument(f.bytes, f.size, f.doc);
  if (!ok) {
    FreeFile(f);
    return false;
  }
  out = f;
  return true;
}

// One font for every window of the process: creating and realising a font
// costs more under some systems than reading a large file.
struct Font {
  HFONT handle = nullptr;
  bool own = false;
  int cw = 8, ch = 16;
} gFont;

void EnsureFont() {
  if (gFont.handle) return;
  HDC dc = GetDC(nullptr);
  // A negative height asks for the character height without internal leading. Ten points at 96 DPI
  // give 960 / 72, rounded to 13, so -13.
  int height = -MulDiv(10, GetDeviceCaps(dc, LOGPIXELSY), 72);
  static const wchar_t* const faces[] = {L"Consolas", L"Courier New"};
  for (const wchar_t* face : faces) {
    HFONT f = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          FIXED_PITCH | FF_MODERN, face);
    if (!f) continue;
    // CreateFontW substitutes another font for a missing face instead of failing, so the pitch of
    // what was really selected decides. The old font goes back first, because a font must not be
    // deleted while a DC holds it.
    HGDIOBJ old = SelectObject(dc, f);
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    // The flag, despite its name, marks a variable pitch.
    if (!(tm.tmPitchAndFamily & TMPF_FIXED_PITCH)) {
      gFont.handle = f;
      gFont.own = true;
      break;
    }
    DeleteObject(f);
  }
  // A stock font belongs to the system; own stays false so that DllMain does not delete it.
  if (!gFont.handle) gFont.handle = static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT));
  HGDIOBJ old = SelectObject(dc, gFont.handle);
  TEXTMETRICW tm;
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // Cell sizes must stay above zero, because Measure and Paint divide by them.
  gFont.cw = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 8;
  gFont.ch = tm.tmHeight > 0 ? tm.tmHeight : 16;
}

// The highest top line that still fills the window: 100 lines in 30 rows give 70. A file shorter
// than the window gives 0 rather than wrapping below zero.
uint32_t MaxTop(const View& v) {
  uint32_t n = v.file.doc.lines.count;
  return n > v.rows ? n - v.rows : 0;
}

uint32_t MaxLeft(const View& v) { return v.width > v.cols ? v.width - v.cols : 0; }

enum Bars { kVert = 1, kHorz = 2, kBoth = 3 };

// Each redraw of a scroll bar is costly on some systems: set only what changed.
void UpdateBars(View& v, int which = kBoth) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  // SIF_DISABLENOSCROLL greys out a bar that has nothing to scroll instead of hiding it, so the
  // client area does not change size with the content.
  si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  BOOL redraw = IsWindowVisible(v.wnd);
  if (which & kVert) {
    uint32_t n = v.file.doc.lines.count;
    // nMax is inclusive, and the thumb stops at nMax - nPage + 1. With 100 lines and 30 rows that
    // is 99 - 30 + 1 = 70, the same end as MaxTop.
    si.nMax = n ? int(n - 1) : 0;
    si.nPage = v.rows;
    si.nPos = int(v.top);
    SetScrollInfo(v.wnd, SB_VERT, &si, redraw);
  }
  if (which & kHorz) {
    si.nMax = v.width ? int(v.width - 1) : 0;
    si.nPage = v.cols;
    si.nPos = int(v.left);
    SetScrollInfo(v.wnd, SB_HORZ, &si, redraw);
  }
}

void Measure(View& v) {
  RECT rc;
  GetClientRect(v.wnd, &rc);
  int r = rc.bottom / v.ch, c = rc.right / v.cw;
  // Only whole cells count, so a client height of 500 with 16-pixel cells gives 31 rows and Paint
  // draws the cut one below. The minimum of 1 keeps paging moving in a tiny window.
  v.rows = r > 1 ? uint32_t(r) : 1;
  v.cols = c > 1 ? uint32_t(c) : 1;
}

int64_t Clamp(int64_t x, int64_t hi) { return x < 0 ? 0 : x > hi ? hi : x; }

// Takes signed 64-bit targets so that callers can step past either end, such as top - rows below
// zero, and leave the limits to Clamp. Scrolling keys, wheel and bars all end here.
void ScrollTo(View& v, int64_t top, int64_t left) {
  uint32_t t = uint32_t(Clamp(top, MaxTop(v)));
  uint32_t l = uint32_t(Clamp(left, MaxLeft(v)));
  if (t == v.top && l == v.left) return;
  int which = (t != v.top ? kVert : 0) | (l != v.left ? kHorz : 0);
  int64_t dy = (int64_t(v.top) - t) * v.ch, dx = (int64_t(v.left) - l) * v.cw;
  v.top = t;
  v.left = l;
  // Only shifts that fit a signed 16-bit value move existing pixels; a jump of 3000 lines of 16
  // pixels is 48000 and repaints the whole window.
  if (dy > -32768 && dy < 32768 && dx > -32768 && dx < 32768)
    ScrollWindowEx(v.wnd, int(dx), int(dy), nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
  else
    InvalidateRect(v.wnd, nullptr, FALSE);
  UpdateBars(v, which);
}

// Takes over f and clears the caller's copy, so the mapping has one owner. The view restarts at
// the top left.
void ShowFile(View& v, File& f) {
  FreeFile(v.file);
  v.file = f;
  f = File{};
  v.top = v.left = 0;
  v.width = v.file.doc.lines.longest;
  // Marks hold positions in the old file's lines; kept, they would make StartOf resume at wrong
  // places in the new one.
  for (Mark& m : v.marks) m = Mark{};
  UpdateBars(v);
  InvalidateRect(v.wnd, nullptr, FALSE);
}

Cursor StartOf(View& v, const Line& line, uint32_t index) {
  if (line.n <= kLongLine) return SeekColumn(line, v.left, Cursor{});
  Mark& m = v.marks[index % kMarks];
  Cursor from = m.line == index ? m.at : Cursor{};
  m.line = index;
  m.at = SeekColumn(line, v.left, from);
  return m.at;
}

void Paint(View& v) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(v.wnd, &ps);
  HGDIOBJ oldFont = SelectObject(dc, v.font);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  RECT rc;
  GetClientRect(v.wnd, &rc);
  // One column more than fits whole, for the cell cut by the right edge, capped by the buffers
  // below.
  uint32_t cells = v.cols + 1 < kMaxCells ? v.cols + 1 : kMaxCells;
  static char16_t text[2 * kMaxCells];
  static INT dx[2 * kMaxCells];
  const LineIndex& lines = v.file.doc.lines;
  uint32_t widest = v.width;
  // The first row rounds down and the last rounds up, so partly exposed rows are drawn whole: a
  // bottom of 100 with 16-pixel cells gives 115 / 16 = 7 rows.
  int first = ps.rcPaint.top / v.ch, last = (ps.rcPaint.bottom + v.ch - 1) / v.ch;
  for (int r = first < 0 ? 0 : first; r < last; ++r) {
    RECT row{rc.left, r * v.ch, rc.right, (r + 1) * v.ch};
    uint64_t index = uint64_t(v.top) + uint32_t(r);
    UINT n = 0;
    if (index < lines.count) {
      Line line = LineAt(v.file.doc, uint32_t(index), gAnsi);
      n = RenderCells(line, StartOf(v, line, uint32_t(index)), v.left, cells, text);
      // The second half of a surrogate pair advances by nothing, so the pair takes one cell and
      // later characters stay on the grid.
      for (UINT i = 0; i < n; ++i) dx[i] = (text[i] >= 0xDC00 && text[i] <= 0xDFFF) ? 0 : v.cw;
      // Tabs can make a line wider than its count of code units.
      if (line.n <= kLongLine) {
        uint32_t w = LineColumns(line);
        if (w > widest) widest = w;
      }
    }
    // Rows past the last line come here with n = 0, and ETO_OPAQUE fills them with the background.
    // WM_ERASEBKGND relies on this.
    ExtTextOutW(dc, 0, row.top, ETO_OPAQUE | ETO_CLIPPED, &row, reinterpret_cast<const wchar_t*>(text),
                n, n ? dx : nullptr);
  }
  SelectObject(dc, oldFont);
  EndPaint(v.wnd, &ps);
  if (widest != v.width) {
    v.width = widest;
    UpdateBars(v, kHorz);
  }
}

void OnScroll(View& v, int bar, WPARAM wp) {
  bool vert = bar == SB_VERT;
  int64_t pos = vert ? v.top : v.left, page = vert ? v.rows : v.cols;
  int64_t end = vert ? MaxTop(v) : MaxLeft(v);
  // The horizontal codes share these values, SB_LINELEFT being SB_LINEUP, so one switch serves
  // both bars.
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
  // Fine wheels send parts of a notch, which add up here. Three deltas of 50 make 150: one notch
  // of 120 is scrolled and 30 stays. Division truncates toward zero, so -150 likewise leaves -30.
  int notches = acc / WHEEL_DELTA;
  if (!notches) return;
  acc -= notches * WHEEL_DELTA;
  UINT per = 3;
  SystemParametersInfoW(horizontal ? 0x006C /* SPI_GETWHEELSCROLLCHARS */ : SPI_GETWHEELSCROLLLINES, 0,
                        &per, 0);
  // The user's setting may ask for a whole page per notch. If the query fails, per keeps its
  // default of 3.
  int64_t step = per == WHEEL_PAGESCROLL ? (horizontal ? v.cols : v.rows) : per;
  if (horizontal)
    ScrollTo(v, v.top, v.left + notches * step);
  else
    ScrollTo(v, v.top - notches * step, v.left);
}

bool OnKey(View& v, WPARAM key, LPARAM lp) {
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
        // Goes to the end of the widest line known, not of a particular line, since the view has
        // no caret.
        left = MaxLeft(v);
      }
      break;
    default: return false;
  }
  ScrollTo(v, top, left);
  return true;
}

View* ViewOf(HWND wnd) {
  wchar_t name[32];
  // The exported calls receive a handle from outside, and the user data of another class's window
  // would not be a View. The class name is checked before the pointer is used.
  if (!wnd || !GetClassNameW(wnd, name, 32) || lstrcmpW(name, kClassName) != 0) return nullptr;
  return reinterpret_cast<View*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
}

// Passed through CreateWindowExW to WM_NCCREATE. adopted tells ListLoad whether the window took
// the view and so frees it itself.
struct Birth {
  View* view;
  bool adopted;
};

LRESULT CALLBACK WndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  View* v = reinterpret_cast<View*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
  if (msg == WM_NCCREATE) {
    Birth* b = static_cast<Birth*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    b->adopted = true;
    v = b->view;
    v->wnd = wnd;
    SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(v));
    // Font and cell size must be set before the first WM_SIZE, whose Measure divides by them.
    EnsureFont();
    v->font = gFont.handle;
    v->cw = gFont.cw;
    v->ch = gFont.ch;
    v->width = v->file.doc.lines.longest;
  }
  // Messages before WM_NCCREATE or after WM_NCDESTROY find no view and get default handling.
  if (!v) return DefWindowProcW(wnd, msg, wp, lp);
  switch (msg) {
    case WM_SIZE: {
      Measure(*v);
      uint32_t t = uint32_t(Clamp(v->top, MaxTop(*v))), l = uint32_t(Clamp(v->left, MaxLeft(*v)));
      if (t != v->top || l != v->left) {
        v->top = t;
        v->left = l;
        InvalidateRect(wnd, nullptr, FALSE);
      }
      UpdateBars(*v);
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the erase as done, because Paint covers each exposed row opaquely; erasing first
      // would flicker.
      return 1;
    case WM_PAINT:
      Paint(*v);
      return 0;
    case WM_VSCROLL:
      OnScroll(*v, SB_VERT, wp);
      return 0;
    case WM_HSCROLL:
      OnScroll(*v, SB_HORZ, wp);
      return 0;
    case WM_MOUSEWHEEL:
      if (LOWORD(wp) & MK_SHIFT)
        OnWheel(*v, -GET_WHEEL_DELTA_WPARAM(wp), true);
      else
        OnWheel(*v, GET_WHEEL_DELTA_WPARAM(wp), false);
      return 0;
    case WM_MOUSEHWHEEL:
      OnWheel(*v, GET_WHEEL_DELTA_WPARAM(wp), true);
      return 0;
    case WM_KEYDOWN:
      if (OnKey(*v, wp, lp)) return 0;
      break;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(v->font);
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
      SetFocus(wnd);
      return 0;
    case WM_NCDESTROY:
      // The pointer is cleared before the view is freed, so later lookups get null instead of
      // freed memory.
      SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
      FreeFile(v->file);
      HeapFree(GetProcessHeap(), 0, v);
      return 0;
  }
  return DefWindowProcW(wnd, msg, wp, lp);
}

bool RegisterClass() {
  if (gClassReady) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WndProc;
  wc.hInstance = Self();
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kClassName;
  gClassReady = RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  return gClassReady;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  // A class left registered would point into the unloaded image.
  if (reason == DLL_PROCESS_DETACH && !reserved) {
    if (gClassReady) UnregisterClassW(kClassName, Self());
    if (gFont.own) DeleteObject(gFont.handle);
  }
  return TRUE;
}

__declspec(dllexport) HWND __stdcall ListLoad(HWND parent, char* fileToLoad, int /*showFlags*/) {
  if (!fileToLoad) return nullptr;
  File f;
  if (!LoadFile(fileToLoad, f)) return nullptr;
  View* v = static_cast<View*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(View)));
  if (!v || !RegisterClass()) {
    if (v) HeapFree(GetProcessHeap(), 0, v);
    FreeFile(f);
    return nullptr;
  }
  *v = View{};
  v->file = f;
  // Must come before the window exists, since Paint decodes through this table.
  BuildAnsiTable();
  RECT rc{};
  GetClientRect(parent, &rc);
  Birth birth{v, false};
  HWND wnd = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_CLIPSIBLINGS,
                             0, 0, rc.right, rc.bottom, parent, nullptr, Self(), &birth);
  if (!wnd) {
    // Once the window took the view, its WM_NCDESTROY has freed it.
    if (!birth.adopted) {
      FreeFile(v->file);
      HeapFree(GetProcessHeap(), 0, v);
    }
    return nullptr;
  }
  SetFocus(wnd);
  return wnd;
}

__declspec(dllexport) void __stdcall ListCloseWindow(HWND listWin) {
  // Destroying the window leads to WM_NCDESTROY, which frees the file and the view.
  if (ViewOf(listWin)) DestroyWindow(listWin);
}

__declspec(dllexport) int __stdcall ListOpnFile(HWND listWin, char* fileToLoad) {
  View* v = ViewOf(listWin);
  File f;
  // Returns 1 on failure with the old file still shown, since the new one loads into a local
  // first; 0 means it was replaced.
  if (!v || !fileToLoad || !LoadFile(fileToLoad, f)) return 1;
  ShowFile(*v, f);
  return 0;
}

}  // extern "C"
