// What the rows give up of the window: the status line below them and the
// gutter of line numbers to their left, in window pixels, and when they
// change.
#pragma once

#include "View.h"

namespace pell::viewer {

// A line of the font, with room above and below it.
inline int StatusHeight(const View& v) { return v.statusLine ? v.cellHeight + 3 : 0; }
// Hex rows carry their offsets already.
inline int GutterWidth(const View& v) { return v.gutter && !v.layout.hex ? int(v.gutterCells) * v.cellWidth : 0; }

// The cells the gutter needs for the lines known now; true when that
// changed its width (the caller gives the rows their new geometry).
bool FitGutter(View& v);
// Has the status line drawn again, once what it shows changed.
void InvalidateStatusLine(const View& v);

}  // namespace pell::viewer
