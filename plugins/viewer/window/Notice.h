// A short word for the user in the viewer's own status line: a file that
// changed under the view, a drop that could not be opened, a long task's
// progress. The status line draws it; any unit may set it.
#pragma once

#include "View.h"

namespace pell::viewer {

// Replaces the notice (null or "" clears it) and has the status line redrawn.
void SetNotice(View& v, const wchar_t* text);
// The same for a task's progress, which changes nothing but the status line:
// only the line is redrawn, as a repaint of the whole view at every step
// costs a big file's task more than its work.
void ShowProgressNotice(View& v, const wchar_t* text);

}  // namespace pell::viewer
