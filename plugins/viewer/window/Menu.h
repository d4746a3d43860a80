// The context menu and the keys of its rows.
#pragma once

#include "View.h"

namespace pell::viewer {

// Shows the menu at `at` (-1: from the keyboard) and returns the command
// chosen, 0 for none. The menu's own message loop may see the window
// closed: the caller checks the view still lives before running it.
UINT PickFromMenu(View& v, LPARAM at);
bool OnCommand(View& v, UINT id);
bool OnCommandKey(View& v, WPARAM key);

}  // namespace pell::viewer
