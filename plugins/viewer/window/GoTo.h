// Go to: a small box asks for a line (in hex: an offset), and the view
// shows it a few rows below its top, the caret on it.
#pragma once

#include "View.h"

namespace pell::viewer {

void OpenGoTo(View& v);
// Line `line` (from 1, at most the last) or, in hex, byte `offset`.
void GoTo(View& v, FileOffset target);

}  // namespace pell::viewer
