// A row's text drawn in its cells when the view's font lacks some of its
// letters, or some run right to left: those letters come from a font that
// has them, a right-to-left run in its reading order within the cells the
// model gives it, and everything else in the view's font as it was.
#pragma once

#include <windows.h>

namespace pell::viewer {

// As ExtTextOutW(dc, 0, y, ETO_OPAQUE | ETO_CLIPPED, &clip, text, n, dx)
// with the font selected into `dc`; `dx` null: every unit in one cell of
// that font, which needs no care.
void DrawRowText(HDC dc, const RECT& clip, int y, const wchar_t* text, UINT n, const INT* dx);
void FreeFallbackFonts();

}  // namespace pell::viewer
