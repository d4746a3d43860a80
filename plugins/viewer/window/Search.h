// Searching a view for ListSearchText.
#pragma once

#include "View.h"

namespace pell::viewer {

// LISTPLUGIN_OK with the match selected and in view, else LISTPLUGIN_ERROR.
int SearchView(View& v, const wchar_t* text, int flags);

}  // namespace pell::viewer
