// One font for every window of the process: creating and realising a font
// costs more under some systems than reading a large file. It lives as long
// as the process, so its handle stays raw.
#include "ScopedGdi.h"
#include "View.h"

namespace pell::viewer {

namespace {

SharedFont gFont;

TEXTMETRICW MetricsOf(HDC dc, HFONT font) {
  scoped::Selection selected(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  return tm;
}

}  // namespace

const SharedFont& EnsureFont() {
  if (gFont.handle) return gFont;
  scoped::WindowDc screen(nullptr);
  int height = -MulDiv(10, GetDeviceCaps(screen, LOGPIXELSY), 72);
  static const wchar_t* const faces[] = {L"Consolas", L"Courier New"};
  for (const wchar_t* face : faces) {
    scoped::GdiObject<HFONT> candidate(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                                   DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                                   DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, face));
    if (!candidate) continue;
    // The flag, despite its name, marks a variable pitch.
    if (!(MetricsOf(screen, candidate).tmPitchAndFamily & TMPF_FIXED_PITCH)) {
      gFont.handle = candidate.Release();
      gFont.own = true;
      break;
    }
  }
  if (!gFont.handle) gFont.handle = static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT));
  TEXTMETRICW tm = MetricsOf(screen, gFont.handle);
  gFont.cellWidth = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 8;
  gFont.cellHeight = tm.tmHeight > 0 ? tm.tmHeight : 16;
  return gFont;
}

void FreeSharedFont() {
  if (gFont.own) DeleteObject(gFont.handle);
}

}  // namespace pell::viewer
