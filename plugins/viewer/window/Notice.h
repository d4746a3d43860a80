// A short word for the user in the viewer's own status line: a file that
// changed under the view, a drop that could not be opened, a long task's
// progress. The status line draws it; any unit may set it.
#pragma once

#include "View.h"

namespace pell::viewer {

// Replaces the notice (null or "" clears it) and has the status line redrawn.
void SetNotice(View& v, const wchar_t* text);

}  // namespace pell::viewer
