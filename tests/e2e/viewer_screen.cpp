/*
 * Counts the text rows a viewer shows by looking at the screen's pixels. The row height comes from
 * a font measured once and then remembered; with it a single row is copied from the screen, and
 * the pixels that differ from the window background are counted. Rows are taken from the top until
 * one has no ink. As the screen itself is read, the view must be visible and uncovered.
 */
#include "viewer_screen.h"

#include <vector>

namespace pelltest {

int ViewerRowHeight() {
  static int height = 0;
  if (height) return height;
  HDC dc = GetDC(nullptr);
  // Ten points in pixels, 13 at 96 DPI; the minus sign asks for character height without internal
  // leading.
  int size = -MulDiv(10, GetDeviceCaps(dc, LOGPIXELSY), 72);
  HFONT chosen = nullptr;
  for (const char* face : {"Consolas", "Courier New"}) {
    HFONT f = CreateFontA(size, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, face);
    HGDIOBJ old = SelectObject(dc, f);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    // The flag, despite its name, marks a variable pitch.
    if (!(tm.tmPitchAndFamily & TMPF_FIXED_PITCH)) {
      chosen = f;
      break;
    }
    DeleteObject(f);
  }
  HGDIOBJ old = SelectObject(dc, chosen ? static_cast<HGDIOBJ>(chosen) : GetStockObject(ANSI_FIXED_FONT));
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  if (chosen) DeleteObject(chosen);
  ReleaseDC(nullptr, dc);
  height = tm.tmHeight > 0 ? tm.tmHeight : 16;
  return height;
}

int InkInRow(HWND view, int row) {
  RECT c{};
  GetClientRect(view, &c);
  POINT origin{0, 0};
  ClientToScreen(view, &origin);
  int h = ViewerRowHeight(), top = row * h;
  // A row not wholly inside the client area gives -1, which also ends the count in InkedRows.
  if (c.right <= 0 || top + h > c.bottom) return -1;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, c.right, h);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, c.right, h, screen, origin.x, origin.y + top, SRCCOPY);
  // GetDIBits needs the bitmap not to be selected into a device context.
  SelectObject(mem, old);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = c.right;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  std::vector<DWORD> pixels(static_cast<size_t>(c.right) * h);
  int got = GetDIBits(mem, bmp, 0, h, pixels.data(), &bi, DIB_RGB_COLORS);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  if (got != h) return -1;
  COLORREF back = GetSysColor(COLOR_WINDOW);
  // DIB pixels are 0x00RRGGBB, a COLORREF is 0x00BBGGRR.
  DWORD backPixel = (GetRValue(back) << 16) | (GetGValue(back) << 8) | GetBValue(back);
  int ink = 0;
  for (DWORD p : pixels) ink += (p & 0xFFFFFF) != backPixel;
  return ink;
}

int InkedRows(HWND view, int most) {
  int rows = 0;
  while (rows < most && InkInRow(view, rows) > 0) ++rows;
  return rows;
}

}  // namespace pelltest
