// What the rows give up of the window: the status line below them and the
// gutter of line numbers to their left. Both are window pixels.
#pragma once

#include "View.h"

namespace pell::viewer {

// A line of the font, a rule above it and a pixel below.
inline int StatusHeight(const View& v) { return v.statusLine ? v.cellHeight + 3 : 0; }
// Hex rows carry their offsets already.
inline int GutterWidth(const View& v) {
  return v.gutter && !v.layout.hex ? int(v.gutterCells) * v.cellWidth : 0;
}

}  // namespace pell::viewer
