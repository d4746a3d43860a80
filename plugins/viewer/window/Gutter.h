// The gutter of line numbers left of the text rows, on and off.
#pragma once

#include "View.h"

namespace pell::viewer {

// Draws the numbers of window rows [first, last) into the gutter.
void PaintGutter(const View& v, HDC dc, uint32_t first, uint32_t last);
void UserTogglesGutter(View& v);

}  // namespace pell::viewer
