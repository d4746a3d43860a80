// The status line at the bottom of the view: the file, where the caret or
// the top row is, the encoding, the mode, the lines known, and the notice.
#pragma once

#include "View.h"

namespace pell::viewer {

// Keeps the last part of `path` as the file's name.
void SetFileName(View& v, const wchar_t* path);
// Draws the status line into `area` of the window.
void PaintStatusLine(View& v, HDC dc, const RECT& area);
void UserTogglesStatusLine(View& v);

}  // namespace pell::viewer
