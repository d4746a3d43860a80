// Where the view stands: scrolling, the window's geometry, the scroll
// ranges, and the index reaching as far as the view needs.
#pragma once

#include "Layout.h"

namespace pell::viewer {

// Moves the top row and the left column, clamped to what the index knows
// once it has reached as far as the move needs.
void ScrollTo(Layout& l, int64_t top, int64_t left);
// The window now holds so many whole rows and columns.
void SetGeometry(Layout& l, uint32_t rows, uint32_t cols);
// Wrapped rows counted anew after the width or the file changed.
void Rewrap(Layout& l);
// Scrolls bytes [from, to) of the document into view, their start first,
// with `context` rows of the text around them where the window has room.
void RevealRange(Layout& l, FileOffset from, FileOffset to, uint32_t context = 0);
// The left column that shows the end of row `row`'s line at the window's
// right edge, or 0 when the line fits: what End on that row scrolls to.
uint32_t LeftShowingEnd(Layout& l, uint32_t row);
// Before a paint: the open line's known part must hold every column its
// row shows (and the one after, so nothing of the last cell is cut).
void CoverOpenLine(Layout& l);

// A bar's range, page and position in units of 2^shift rows or columns,
// so that a range past what a bar holds (an int) still fits it.
struct BarRange {
  uint32_t max, page, pos;
  uint8_t shift = 0;
};
BarRange VerticalBar(const Layout& l);
BarRange HorizontalBar(const Layout& l);
// The top row or left column a bar's thumb at `pos` stands for.
int64_t BarPlace(const Layout& l, bool vert, int pos);

}  // namespace pell::viewer
