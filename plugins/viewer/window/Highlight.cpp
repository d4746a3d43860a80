// Marking the matches of the last search. Each row is searched in its own
// shown bytes, so a paint costs the rows it draws, whatever the file's size.
#include "Highlight.h"

#include "Cells.h"
#include "Fallback.h"
#include "Hex.h"
#include "MarkColour.h"
#include "MatchMarks.h"
#include "SystemText.h"

namespace pell::viewer {

namespace {

// Finds the last search's matches in the rows being painted and draws just their cells again on
// the mark's colour. RememberSearch keeps the search and has the window repainted; PrepareMarks
// encodes its text once into a Marks. MarkTextRow and MarkHexRow then take that Marks for each
// row, cut the matches to the row's bytes, and turn them into columns and pixels for FillCells.
constexpr uint32_t kMaxRowMarks = 128;  // a row of single-character matches in a wide window

// Cells from x0 to x1 of a row drawn again, clipped, in the colours set.
void FillCells(HDC dc, const RECT& row, int64_t x0, int64_t x1, const wchar_t* text, UINT n, const INT* dx, bool hex) {
  // Clipped while still 64 bits wide, so a match that begins far left of the window or ends far
  // right of it fits an int afterwards.
  if (x0 < row.left) x0 = row.left;
  if (x1 > row.right) x1 = row.right;
  if (x1 <= x0) return;
  RECT r{int(x0), row.top, int(x1), row.bottom};
  if (hex)
    ExtTextOutW(dc, 0, row.top, ETO_OPAQUE | ETO_CLIPPED, &r, text, n, n ? dx : nullptr);
  else
    DrawRowText(dc, r, row.top, text, n, dx);
}

}  // namespace

uint32_t PatternBytes(const View& v, const wchar_t* text, int units, uint8_t* out) {
  const Document& doc = v.file.doc;
  if (units <= 0) return 0;
  if (doc.encoding != Encoding::Ansi)
    return EncodeText(reinterpret_cast<const char16_t*>(text), uint32_t(units), doc.encoding, out);
  // A character the code page lacks is nowhere in the file.
  BOOL lossy = FALSE;
  // Without WC_NO_BEST_FIT_CHARS a missing character could become a lookalike with `lossy` left
  // unset, and text that was not searched for would be marked.
  int n = WideCharToMultiByte(v.layout.page->id, WC_NO_BEST_FIT_CHARS, text, units, reinterpret_cast<char*>(out),
                              units * 3, nullptr, &lossy);
  return n > 0 && !lossy ? uint32_t(n) : 0;
}

void RememberSearch(View& v, const wchar_t* text, bool matchCase, bool wholeWords) {
  LastSearch now;
  // A longer text is left out whole: cut short, it would mark places that the search does not
  // match.
  if (lstrlenW(text) <= kMaxMarkedUnits) {
    lstrcpynW(now.text, text, kMaxMarkedUnits + 1);
    now.matchCase = matchCase;
    now.wholeWords = wholeWords;
  }
  const LastSearch& was = v.lastSearch;
  if (lstrcmpW(was.text, now.text) == 0 && was.matchCase == now.matchCase && was.wholeWords == now.wholeWords) return;
  v.lastSearch = now;
  InvalidateRect(v.wnd, nullptr, FALSE);
}

void PrepareMarks(const View& v, Marks& out) {
  // Cleared first, so that each early return leaves the row functions with nothing to do.
  out.on = false;
  const SearchTables* tables = SearchTablesOf(v.PageId());
  if (!v.lastSearch.text[0] || !tables) return;
  uint32_t size = PatternBytes(v, v.lastSearch.text, lstrlenW(v.lastSearch.text), out.bytes);
  out.pattern = SearchPattern{out.bytes, size, v.lastSearch.matchCase, v.lastSearch.wholeWords, tables, v.layout.page};
  out.on = size > 0;
}

void MarkTextRow(const View& v, const Marks& m, HDC dc, const RowSpan& span, const RECT& row, const wchar_t* text,
                 UINT n, const INT* dx) {
  if (!m.on) return;
  const Document& doc = v.file.doc;
  FileOffset base = LineStart(doc, span.line) + span.partStart;
  const Line& line = span.text;
  // An unwrapped line may run far past the window, so the search stops one column beyond the
  // `cols` shown: with firstCol 10 and cols 80, at column 91.
  Cursor shownEnd = v.layout.wrap.on ? span.end : SeekColumn(line, span.firstCol + v.layout.cols + 1, span.start);
  FileOffset rowFrom = base + span.start.offset, rowTo = base + shownEnd.offset;
  Match found[kMaxRowMarks];
  uint32_t count = MatchesWithin(doc, m.pattern, rowFrom, rowTo, found, kMaxRowMarks);
  if (!count) return;
  COLORREF back = SetBkColor(dc, kMarkColour);
  for (uint32_t i = 0; i < count; ++i) {
    // Within the row's stretch of one line: 32 bits.
    uint32_t a = uint32_t((found[i].start > rowFrom ? found[i].start : rowFrom) - base);
    // Both ends are cut to the row, as a match may cross wrapped rows: with base 1000 and rowFrom
    // 1080, a match over bytes 1070 to 1085 gives a = 80 and b = 85.
    uint32_t b = uint32_t((found[i].end < rowTo ? found[i].end : rowTo) - base);
    int64_t ca = SeekOffset(line, a, span.start).column;
    // Seeking on from span.start walks only this row's bytes, not the line from its beginning.
    int64_t cb = b >= shownEnd.offset ? shownEnd.column : SeekOffset(line, b, span.start).column;
    FillCells(dc, row, (ca - int64_t(span.firstCol)) * v.cellWidth, (cb - int64_t(span.firstCol)) * v.cellWidth, text,
              n, dx, false);
  }
  SetBkColor(dc, back);
}

void MarkHexRow(const View& v, const Marks& m, HDC dc, uint32_t index, const RECT& row, const char16_t* text,
                uint32_t n, const INT* dx) {
  if (!m.on) return;
  uint32_t per = v.layout.hexPerRow;
  // Widened before multiplying, so that rows beyond 4 GB do not wrap. The last row may hold fewer
  // than `per` bytes.
  FileOffset start = FileOffset(index) * per, end = start + per;
  if (end > v.file.size) end = v.file.size;
  Match found[kMaxRowMarks];
  uint32_t count = MatchesWithin(v.file.doc, m.pattern, start, end, found, kMaxRowMarks);
  if (!count) return;
  // Scrolled past the row's text, `skip` stops at n and the text left to draw is empty.
  uint32_t left = v.layout.left, skip = left < n ? left : n;
  const wchar_t* shown = reinterpret_cast<const wchar_t*>(text + skip);
  COLORREF back = SetBkColor(dc, kMarkColour);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t a = uint32_t((found[i].start > start ? found[i].start : start) - start);
    uint32_t b = uint32_t((found[i].end < end ? found[i].end : end) - start);
    // `b` is exclusive, so the last byte marked is b - 1: for a = 2 and b = 5 the digits run from
    // byte 2 through both digits of byte 4, gaps between included, and the characters take three
    // columns.
    const uint32_t columns[2][2] = {{HexDigitsColumn(a), HexDigitsColumn(b - 1) + 2},
                                    {HexCharColumn(a, per), HexCharColumn(b - 1, per) + 1}};
    for (const auto& c : columns) {
      uint32_t to = c[1] < n ? c[1] : n;
      // The subtraction is signed, since a match scrolled off to the left has a negative position,
      // which FillCells clips.
      FillCells(dc, row, (int64_t(c[0]) - left) * v.cellWidth, (int64_t(to) - left) * v.cellWidth, shown, n - skip, dx,
                true);
    }
  }
  // The colour is put back so that what is drawn next does not take the mark's.
  SetBkColor(dc, back);
}

}  // namespace pell::viewer
