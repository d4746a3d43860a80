// Scrolling by the keys, the scroll bars and the wheel; keys the view does
// not take go to the host.
#pragma once

#include "View.h"

namespace pell::viewer {

void OnScroll(View& v, int bar, WPARAM wp);
void OnWheel(View& v, int delta, bool horizontal);
// False for the modifier keys alone, which the system handles.
bool OnKey(View& v, WPARAM key, LPARAM lp);

}  // namespace pell::viewer
