// The matches of the last search marked in the rows a paint draws: the
// current one, which the search selected, in the selection's colours over
// them, the others in the mark's.
#pragma once

#include "Matcher.h"
#include "View.h"

namespace pell::viewer {

// The pattern `text` in the view's encoding: its bytes in `out`, which
// has room for 3 a unit and 4 more. 0 when the text cannot be in the file.
uint32_t PatternBytes(const View& v, const wchar_t* text, int units, uint8_t* out);
// The search whose matches are marked from now on; the view is drawn anew
// when they change.
void RememberSearch(View& v, const wchar_t* text, bool matchCase, bool wholeWords);

// What a paint needs to find the matches in each row, made once per paint.
struct Marks {
  bool on = false;
  uint8_t bytes[3 * kMaxMarkedUnits + 4];
  SearchPattern pattern{};
};
void PrepareMarks(const View& v, Marks& out);
// The matches in the shown part of text row `span`, under the row's own
// text and advances.
void MarkTextRow(const View& v, const Marks& m, HDC dc, const RowSpan& span, const RECT& row, const wchar_t* text,
                 UINT n, const INT* dx);
// The matches in hex row `index`, in its digits and its characters.
void MarkHexRow(const View& v, const Marks& m, HDC dc, uint32_t index, const RECT& row, const char16_t* text,
                uint32_t n, const INT* dx);

}  // namespace pell::viewer
