// A file the view could not open, said in its status line.
#pragma once

#include "View.h"

namespace pell::viewer {

// "Could not open NAME: reason", the reason the system's for `error`
// (0: none known). The view keeps the file it shows.
void SayNotOpened(View& v, const wchar_t* path, DWORD error);

}  // namespace pell::viewer
