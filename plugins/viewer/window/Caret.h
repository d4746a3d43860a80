// The caret a click puts into the text: where the status line says the
// reader is, and the system caret that shows it to other programs.
#pragma once

#include "View.h"

namespace pell::viewer {

struct CaretPoint {
  uint32_t line = 0, column = 0;  // from 0; text only
  FileOffset offset = 0;          // the byte
};
// The caret once a click placed it, else the top row's first cell.
CaretPoint StatusPoint(View& v);
// Puts the caret at byte `offset` with nothing selected; the arrows move
// it from there.
void PlaceCaret(View& v, FileOffset offset);
// The system caret is made while the window has the focus and follows the
// view's caret, hidden when that is out of view.
void OnFocus(View& v, bool gained);
void ShowCaretAt(View& v);
// The I-beam over the rows, the arrow elsewhere; false: not the client.
bool OnSetCursor(View& v, LPARAM lp);

}  // namespace pell::viewer
