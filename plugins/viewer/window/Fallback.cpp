// Font fallback by glyph coverage. Letters the view's font has no glyph for
// are looked up, once per letter and size, in a short list of faces; what is
// found is drawn by glyph index, which no system reorders or links to other
// fonts, so each glyph lands where the model's cells say. A right-to-left
// run (and the spaces inside it) is mirrored within its cells, and its
// letters are drawn this way even where the view's font has them: the
// system's own reordering of a whole row would move the cells around them.
// Arabic letters take the forms their neighbours give them (Joining).
#include "Fallback.h"

#include "Joining.h"
#include "Layout.h"
#include "Scoped.h"

namespace pell::viewer {

namespace {

// Fixed pitch first, for the look of the rest of the row; then faces that
// cover many scripts on the systems the viewer meets.
const wchar_t* const kFaces[] = {
    L"Courier New", L"DejaVu Sans Mono", L"DejaVu Sans",     L"Segoe UI",      L"Tahoma",
    L"Arial",       L"Nirmala UI",       L"Mangal",          L"Leelawadee UI", L"Microsoft Sans Serif",
    L"Noto Sans",   L"FreeSerif",        L"Arial Unicode MS"};
constexpr int kFaceCount = int(sizeof kFaces / sizeof kFaces[0]);
constexpr WORD kMissing = 0xFFFF;
constexpr int kSizes = 4;  // font sizes whose fallbacks are kept, for zooming back and forth

struct Fallbacks {
  LONG height;  // 0: slot free
  HFONT fonts[kFaceCount];
  bool tried[kFaceCount];
  int ascent[kFaceCount];
};

Fallbacks g_sizes[kSizes];
int g_nextSize;

// The face found for recent letters: -1 none has it.
struct Found {
  wchar_t c;
  LONG height;
  int8_t face;
};
Found g_found[512];

bool IsRtl(wchar_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE);
}

// East Asian letters and surrogate pairs stay with the system, which links
// the view's font to its own fonts for them; and the view follows the
// script of such a text with a font of its own.
bool SystemDraws(wchar_t c) {
  return c < 0x100 || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xDFFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

void FreeSize(Fallbacks& f) {
  for (int i = 0; i < kFaceCount; ++i)
    if (f.fonts[i]) DeleteObject(f.fonts[i]);
  f = Fallbacks{};
}

Fallbacks& SizeOf(LONG height) {
  for (Fallbacks& f : g_sizes)
    if (f.height == height) return f;
  Fallbacks& f = g_sizes[g_nextSize];
  g_nextSize = (g_nextSize + 1) % kSizes;
  FreeSize(f);
  for (Found& found : g_found)
    if (found.height == height) found = Found{};
  f.height = height;
  return f;
}

HFONT FaceFont(HDC dc, Fallbacks& f, int face) {
  if (!f.tried[face]) {
    f.tried[face] = true;
    f.fonts[face] = CreateFontW(f.height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, kFaces[face]);
    if (f.fonts[face]) {
      scoped::Selection selected(dc, f.fonts[face]);
      TEXTMETRICW tm{};
      GetTextMetricsW(dc, &tm);
      f.ascent[face] = tm.tmAscent;
    }
  }
  return f.fonts[face];
}

WORD GlyphOf(HDC dc, wchar_t c) {
  WORD g = kMissing;
  if (GetGlyphIndicesW(dc, &c, 1, &g, GGI_MARK_NONEXISTING_GLYPHS) != 1) return kMissing;
  return g;
}

// The first face with a glyph for `c`, or -1.
int FaceFor(HDC dc, Fallbacks& f, wchar_t c) {
  Found& found = g_found[c & 511];
  if (found.c == c && found.height == f.height) return found.face;
  int face = -1;
  for (int i = 0; i < kFaceCount && face < 0; ++i) {
    HFONT font = FaceFont(dc, f, i);
    if (!font) continue;
    scoped::Selection selected(dc, font);
    if (GlyphOf(dc, c) != kMissing) face = i;
  }
  found = Found{c, f.height, int8_t(face)};
  return face;
}

// One glyph centred in the cells [x, x + width) of the row, on the row's
// baseline, and kept to them: a wider glyph of another font is cut rather
// than spill into its neighbours' cells.
void DrawGlyph(HDC dc, const RECT& clip, int x, int baseline, int ascent, WORD glyph, int width) {
  INT advance = 0;
  if (!GetCharWidthI(dc, glyph, 1, &glyph, &advance)) advance = width;
  int at = advance > 0 ? x + (width - advance) / 2 : x + width;  // a mark goes over the cell before it
  RECT cells{x > clip.left ? x : clip.left, clip.top, x + width < clip.right ? x + width : clip.right, clip.bottom};
  if (cells.right <= cells.left) return;
  ExtTextOutW(dc, at, baseline - ascent, ETO_GLYPH_INDEX | ETO_CLIPPED, &cells, reinterpret_cast<LPCWSTR>(&glyph), 1,
              nullptr);
}

struct Place {
  int x, width;          // the cells
  int baseline, ascent;  // the row's, in the view's font
};

// `c` from the view's font when it has the glyph `own`, else from the first
// fallback that has it; false when none has.
bool DrawChar(HDC dc, Fallbacks& sizes, const RECT& clip, wchar_t c, WORD own, const Place& p) {
  if (own != kMissing) {
    DrawGlyph(dc, clip, p.x, p.baseline, p.ascent, own, p.width);
    return true;
  }
  int face = FaceFor(dc, sizes, c);
  if (face < 0) return false;
  scoped::Selection selected(dc, sizes.fonts[face]);
  DrawGlyph(dc, clip, p.x, p.baseline, sizes.ascent[face], GlyphOf(dc, c), p.width);
  return true;
}

}  // namespace

void DrawRowText(HDC dc, const RECT& clip, int y, const wchar_t* text, UINT n, const INT* dx) {
  static wchar_t shown[2 * kMaxCells + 2];  // the text, less the units drawn here
  static bool ours[2 * kMaxCells + 2];
  static WORD glyphs[2 * kMaxCells + 2];
  static INT x[2 * kMaxCells + 3];
  bool care = false;
  if (dx && n <= 2 * kMaxCells + 2)
    for (UINT i = 0; i < n && !care; ++i) care = !SystemDraws(text[i]);
  if (care && GetGlyphIndicesW(dc, text, int(n), glyphs, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) care = false;
  bool any = false;
  for (UINT i = 0; care && i < n; ++i) {
    ours[i] = !SystemDraws(text[i]) && (glyphs[i] == kMissing || IsRtl(text[i]));
    shown[i] = ours[i] ? L' ' : text[i];
    any = any || ours[i];
  }
  if (!any) {
    ExtTextOutW(dc, 0, y, ETO_OPAQUE | ETO_CLIPPED, &clip, text, n, n ? dx : nullptr);
    return;
  }
  // A space between two right-to-left letters belongs to their run.
  for (UINT i = 1; i + 1 < n; ++i)
    if (text[i] == L' ' && IsRtl(text[i - 1])) {
      UINT j = i;
      while (j < n && text[j] == L' ') ++j;
      if (j < n && IsRtl(text[j]))
        for (; i < j; ++i) ours[i] = true;
    }
  ExtTextOutW(dc, 0, y, ETO_OPAQUE | ETO_CLIPPED, &clip, shown, n, dx);

  x[0] = 0;
  for (UINT i = 0; i < n; ++i) x[i + 1] = x[i] + dx[i];
  HFONT own = static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT));
  LOGFONTW lf{};
  GetObjectW(own, sizeof lf, &lf);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  const int baseline = y + tm.tmAscent;
  Fallbacks& sizes = SizeOf(lf.lfHeight);
  int mode = SetBkMode(dc, TRANSPARENT);
  for (UINT i = 0; i < n;) {
    if (!ours[i]) {
      ++i;
      continue;
    }
    // The run: one letter, or right-to-left letters with their spaces.
    UINT end = i + 1;
    bool rtl = IsRtl(text[i]);
    while (rtl && end < n && ours[end] && (IsRtl(text[end]) || text[end] == L' ')) ++end;
    int left = x[i], right = x[end];
    int baseLeft = left, baseWidth = 0;  // the cell a mark sits over
    for (UINT k = i; k < end; ++k) {
      wchar_t c = text[k];
      if (c == L' ') continue;
      int width = dx[k];
      int at = rtl ? left + right - x[k] - width : x[k];
      if (width > 0) {
        baseLeft = at;
        baseWidth = width;
      } else {
        at = baseLeft;
        width = baseWidth;
      }
      Place place{at, width, baseline, tm.tmAscent};
      // Joined Arabic where some font has the form, else the letter alone.
      wchar_t form = rtl ? wchar_t(JoinedForm(reinterpret_cast<const char16_t*>(text), n, k)) : c;
      if (form != c && DrawChar(dc, sizes, clip, form, GlyphOf(dc, form), place)) continue;
      // No font has it: the view's font's mark for a missing letter.
      if (!DrawChar(dc, sizes, clip, c, glyphs[k], place)) DrawGlyph(dc, clip, at, baseline, tm.tmAscent, 0, width);
    }
    i = end;
  }
  SetBkMode(dc, mode);
}

void FreeFallbackFonts() {
  for (Fallbacks& f : g_sizes) FreeSize(f);
  for (Found& found : g_found) found = Found{};
}

}  // namespace pell::viewer
