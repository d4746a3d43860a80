// The background of the matches of the last search but the current one,
// which takes the selection's colours. Light enough that those stand out
// over it. A constant, so that tests name it too.
#pragma once

#include <windows.h>

namespace pell::viewer {

inline constexpr COLORREF kMarkColour = RGB(255, 236, 130);

}  // namespace pell::viewer
