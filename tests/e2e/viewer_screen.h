// What the built-in viewer shows, read from the screen: the height of its
// text rows and whether a row holds any ink.
#pragma once
#include <windows.h>


namespace pelltest {

// Height of one text row: the font the viewer picks, measured alike.
int ViewerRowHeight();

// Pixels of text row `row` of the view that differ from the window
// background; -1 when the row lies outside the client area.
int InkInRow(HWND view, int row);

// Rows from the top that hold ink, up to the first empty one.
int InkedRows(HWND view, int most);

}  // namespace pelltest
