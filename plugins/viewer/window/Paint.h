// Painting a view: the layout lays out the rows to draw, then the paint
// draws them and changes nothing else.
#pragma once

#include "View.h"

namespace pell::viewer {

void OnPaint(View& v);

}  // namespace pell::viewer
