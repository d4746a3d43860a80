// The code pages the user can read a file in by name, beyond ANSI and OEM:
// those of the common scripts that the system accepts.
#pragma once

#include "View.h"

namespace pell::viewer {

// A submenu of them, each a radio row, into the encoding menu `into`.
void AppendCodePages(HMENU into, const View& v);
// Reads the file in the code page that command `id` names; false when `id`
// names none.
bool OnCodePageCommand(View& v, UINT id);

}  // namespace pell::viewer
