// One font per DPI and character set for every window of the process, and
// a view's font following its monitor's DPI and its text's script.
#pragma once

#include "View.h"

namespace pell::viewer {

struct SharedFont {
  HFONT handle = nullptr;
  bool own = false;
  int cellWidth = 8, cellHeight = 16;
};
// Made at its first use and kept for the process; an East Asian set the
// system has no font for gets the default one.
const SharedFont& FontFor(UINT dpi, BYTE charset, int points = kDefaultPoints);
BYTE CharsetOf(Script script);
// The window's DPI where the system tells, else the screen's.
UINT DpiOf(HWND wnd);
// Switches the window's font to the one for `dpi`, its size and its text's
// script.
void FollowDpi(View& v, UINT dpi);
// Judges the script of the text anew and follows it.
void FollowScript(View& v);
void FreeSharedFont();

}  // namespace pell::viewer
