// One font per DPI for every window of the process: creating and realising
// a font costs more under some systems than reading a large file. Each
// lives as long as the process, since any window, or anyone it handed the
// font to through WM_GETFONT, may still draw with it; so handles stay raw.
#include "Font.h"

#include "Cells.h"
#include "Scoped.h"
#include "Sync.h"

namespace pell::viewer {

namespace {

// More distinct DPIs than this in one session, at its sizes, share the
// nearest font of the size.
constexpr int kMaxFonts = 64;
constexpr UINT kLowestDpi = 48, kHighestDpi = 960;

struct DpiFont {
  UINT dpi;
  BYTE charset;
  int points;
  SharedFont font;
};

DpiFont g_fonts[kMaxFonts];
int g_fontCount;

TEXTMETRICW MetricsOf(HDC dc, HFONT font) {
  scoped::Selection selected(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  return tm;
}

// A cell is the font's average character, as wide as any of a fixed pitch.
void MeasureCells(HDC dc, SharedFont& font) {
  TEXTMETRICW tm = MetricsOf(dc, font.handle);
  font.cellWidth = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 8;
  font.cellHeight = tm.tmHeight > 0 ? tm.tmHeight : 16;
}

// A fixed-pitch font of an East Asian character set, or none when the
// system has no such font.
HFONT MakeScriptFont(HDC screen, int height, BYTE charset) {
  scoped::GdiObject<HFONT> candidate(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset,
                                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                                 FIXED_PITCH | FF_MODERN, nullptr));
  if (!candidate) return nullptr;
  scoped::Selection selected(screen, candidate);
  return GetTextCharset(screen) == charset ? candidate.Release() : nullptr;
}

SharedFont MakeFont(UINT dpi, BYTE charset, int points) {
  SharedFont made;
  scoped::WindowDc screen(nullptr);
  int height = -MulDiv(points, int(dpi), 72);
  if (charset != DEFAULT_CHARSET) {
    made.handle = MakeScriptFont(screen, height, charset);
    if (!made.handle) return FontFor(dpi, DEFAULT_CHARSET, points);  // shared, not owned
    made.own = true;
    MeasureCells(screen, made);
    return made;
  }
  static const wchar_t* const faces[] = {L"Consolas", L"Courier New"};
  for (const wchar_t* face : faces) {
    scoped::GdiObject<HFONT> candidate(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                                   FIXED_PITCH | FF_MODERN, face));
    if (!candidate) continue;
    // The flag, despite its name, marks a variable pitch.
    if (!(MetricsOf(screen, candidate).tmPitchAndFamily & TMPF_FIXED_PITCH)) {
      made.handle = candidate.Release();
      made.own = true;
      break;
    }
  }
  if (!made.handle) made.handle = static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT));
  MeasureCells(screen, made);
  return made;
}

UINT ScreenDpi() {
  scoped::WindowDc screen(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  return dpi > 0 ? UINT(dpi) : 96;
}

}  // namespace

const SharedFont& FontFor(UINT dpi, BYTE charset, int points) {
  dpi = dpi < kLowestDpi ? kLowestDpi : dpi > kHighestDpi ? kHighestDpi : dpi;
  int nearest = -1;
  for (int i = 0; i < g_fontCount; ++i) {
    if (g_fonts[i].charset != charset || g_fonts[i].points != points) continue;
    if (g_fonts[i].dpi == dpi) return g_fonts[i].font;
    if (nearest < 0) nearest = i;
    UINT d = g_fonts[i].dpi > dpi ? g_fonts[i].dpi - dpi : dpi - g_fonts[i].dpi;
    UINT best = g_fonts[nearest].dpi > dpi ? g_fonts[nearest].dpi - dpi : dpi - g_fonts[nearest].dpi;
    if (d < best) nearest = i;
  }
  if (g_fontCount == kMaxFonts) return nearest >= 0 ? g_fonts[nearest].font : g_fonts[0].font;
  SharedFont made = MakeFont(dpi, charset, points);
  if (g_fontCount == kMaxFonts) {  // making the fallback filled the table
    if (made.own) DeleteObject(made.handle);
    return FontFor(dpi, DEFAULT_CHARSET, points);
  }
  g_fonts[g_fontCount] = DpiFont{dpi, charset, points, made};
  return g_fonts[g_fontCount++].font;
}

// Older systems lack GetDpiForWindow; their windows take the screen's DPI.
UINT DpiOf(HWND wnd) {
  using GetDpiForWindowProc = UINT(WINAPI*)(HWND);
  // Plain globals, not a guarded static: the guard alone would link in much
  // of the C++ runtime.
  static GetDpiForWindowProc get;
  static bool looked;
  if (!looked) {
    get = reinterpret_cast<GetDpiForWindowProc>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    looked = true;
  }
  UINT dpi = get && wnd ? get(wnd) : 0;
  return dpi ? dpi : ScreenDpi();
}

BYTE CharsetOf(Script script) {
  switch (script) {
    case Script::Japanese: return SHIFTJIS_CHARSET;
    case Script::Korean: return HANGUL_CHARSET;
    case Script::Chinese:
      // Ideographs alone: the language of the system's code page, if it has one.
      switch (GetACP()) {
        case 932: return SHIFTJIS_CHARSET;
        case 949: return HANGUL_CHARSET;
        case 950: return CHINESEBIG5_CHARSET;
        default: return GB2312_CHARSET;
      }
    default: return DEFAULT_CHARSET;
  }
}

void FollowDpi(View& v, UINT dpi) {
  const SharedFont& font = FontFor(dpi, CharsetOf(v.script), v.points);
  v.dpi = dpi;
  if (font.handle == v.font) return;
  v.font = font.handle;
  v.cellWidth = font.cellWidth;
  v.cellHeight = font.cellHeight;
  Resize(v, true);
  InvalidateRect(v.wnd, nullptr, FALSE);
}

void FollowScript(View& v) {
  Script script = ScriptOf(v.file.doc, v.layout.page);
  if (script == v.script) return;
  v.script = script;
  FollowDpi(v, v.dpi);
}

void FreeSharedFont() {
  for (int i = 0; i < g_fontCount; ++i)
    if (g_fonts[i].font.own) DeleteObject(g_fonts[i].font.handle);
  g_fontCount = 0;
}

}  // namespace pell::viewer
