// The viewer's window class and its window procedure.
#pragma once

#include "View.h"

namespace pell::viewer {

HINSTANCE Self();
bool RegisterViewClass();
void UnregisterViewClass();
// Creates the window that takes over `v`; on failure `v` is still the
// caller's unless the window got far enough to free it.
HWND CreateViewWindow(HWND parent, View* v, bool& adopted);
// The view of one of this module's windows; null for any other window.
View* ViewOf(HWND wnd);

}  // namespace pell::viewer
