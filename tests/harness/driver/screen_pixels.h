// What windows show, read as pixels: a message box's icon, and ink (pixels
// that are not the window colour) in text rows of the built-in viewer.
#pragma once
#include <windows.h>

#include <functional>

#include "waiting.h"

namespace pelltest {

enum class IconKind { None, Error, Question, Warning, Information, Unknown };
const char* ToString(IconKind kind);

// Which standard icon a message box shows, by comparing its icon's pixels
// on the screen with the system icons drawn on the same background. A box
// whose icon lies off the screen (one wider than the screen) is moved so
// that it shows.
IconKind ReadIconKind(HWND box);

// Pixels of `area` of `dc` that are not the window colour (COLOR_WINDOW);
// -1 when they cannot be read.
int InkIn(HDC dc, const RECT& area);
// Pixels of `area` of `dc` in exactly `colour`; -1 when they cannot be read.
int ColourIn(HDC dc, const RECT& area, COLORREF colour);

// The height of the built-in viewer's rows; 0 when it cannot be measured.
int ViewerRowHeight();

// The built-in viewer's text rows as the screen shows them.
class ViewerRows {
 public:
  // rowHeight: the height of the viewer's font.
  ViewerRows(HWND view, int rowHeight) : view_(view), height_(rowHeight) {}

  int Height() const { return height_; }
  // Ink in text row `row` of the view; -1 when the row lies outside the
  // client area.
  int Ink(int row) const;
  // Rows from the top that hold ink, up to the first empty one.
  int Inked(int most) const;
  // Ink in the whole client area.
  int InkInView() const;
  // Pixels of the whole client area in the selection's colour.
  int HighlightInView() const;
  // Paints the view now, then waits until what the screen shows meets
  // cond: a wait for an empty row cannot pass on a view not painted yet.
  bool PaintAndWait(const std::function<bool()>& cond, DWORD ms = kTimeoutMs) const;

 private:
  int InkInBand(int top, int height) const;

  HWND view_;
  int height_;
};

}  // namespace pelltest
