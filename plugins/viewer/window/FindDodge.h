// The host's Find box moved off the match it found, so the match is seen.
#pragma once

#include "View.h"

namespace pell::viewer {

// When the active window of this thread is a popup other than the view's
// own top-level window and covers the rows of bytes [from, to), it moves
// above or below them, where the monitor's work area has room, its size
// kept.
void MoveFinderOffMatch(View& v, FileOffset from, FileOffset to);

}  // namespace pell::viewer
