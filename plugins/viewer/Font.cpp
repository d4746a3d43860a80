// One font per DPI for every window of the process: creating and realising
// a font costs more under some systems than reading a large file. Each
// lives as long as the process, since any window, or anyone it handed the
// font to through WM_GETFONT, may still draw with it; so handles stay raw.
#include "ScopedGdi.h"
#include "View.h"

namespace pell::viewer {

namespace {

// Monitors of more distinct DPIs than this in one session share the
// nearest font.
constexpr int kMaxFonts = 16;
constexpr UINT kLowestDpi = 48, kHighestDpi = 960;

struct DpiFont {
  UINT dpi;
  SharedFont font;
};

DpiFont gFonts[kMaxFonts];
int gFontCount;

TEXTMETRICW MetricsOf(HDC dc, HFONT font) {
  scoped::Selection selected(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  return tm;
}

SharedFont MakeFont(UINT dpi) {
  SharedFont made;
  scoped::WindowDc screen(nullptr);
  int height = -MulDiv(10, int(dpi), 72);
  static const wchar_t* const faces[] = {L"Consolas", L"Courier New"};
  for (const wchar_t* face : faces) {
    scoped::GdiObject<HFONT> candidate(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                                   DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                                   DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, face));
    if (!candidate) continue;
    // The flag, despite its name, marks a variable pitch.
    if (!(MetricsOf(screen, candidate).tmPitchAndFamily & TMPF_FIXED_PITCH)) {
      made.handle = candidate.Release();
      made.own = true;
      break;
    }
  }
  if (!made.handle) made.handle = static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT));
  TEXTMETRICW tm = MetricsOf(screen, made.handle);
  made.cellWidth = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 8;
  made.cellHeight = tm.tmHeight > 0 ? tm.tmHeight : 16;
  return made;
}

UINT ScreenDpi() {
  scoped::WindowDc screen(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  return dpi > 0 ? UINT(dpi) : 96;
}

}  // namespace

const SharedFont& FontForDpi(UINT dpi) {
  dpi = dpi < kLowestDpi ? kLowestDpi : dpi > kHighestDpi ? kHighestDpi : dpi;
  int nearest = 0;
  for (int i = 0; i < gFontCount; ++i) {
    if (gFonts[i].dpi == dpi) return gFonts[i].font;
    UINT d = gFonts[i].dpi > dpi ? gFonts[i].dpi - dpi : dpi - gFonts[i].dpi;
    UINT best = gFonts[nearest].dpi > dpi ? gFonts[nearest].dpi - dpi : dpi - gFonts[nearest].dpi;
    if (d < best) nearest = i;
  }
  if (gFontCount == kMaxFonts) return gFonts[nearest].font;
  gFonts[gFontCount] = DpiFont{dpi, MakeFont(dpi)};
  return gFonts[gFontCount++].font;
}

// Older systems lack GetDpiForWindow; their windows take the screen's DPI.
UINT DpiOf(HWND wnd) {
  using GetDpiForWindowProc = UINT(WINAPI*)(HWND);
  static const GetDpiForWindowProc get = reinterpret_cast<GetDpiForWindowProc>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  UINT dpi = get && wnd ? get(wnd) : 0;
  return dpi ? dpi : ScreenDpi();
}

void FollowDpi(View& v, UINT dpi) {
  const SharedFont& font = FontForDpi(dpi);
  v.dpi = dpi;
  if (font.handle == v.font) return;
  v.font = font.handle;
  v.cellWidth = font.cellWidth;
  v.cellHeight = font.cellHeight;
  OnSize(v);
  InvalidateRect(v.wnd, nullptr, FALSE);
}

void FreeSharedFont() {
  for (int i = 0; i < gFontCount; ++i)
    if (gFonts[i].font.own) DeleteObject(gFonts[i].font.handle);
  gFontCount = 0;
}

}  // namespace pell::viewer
