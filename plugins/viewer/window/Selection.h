// The selection on the window's side: the mouse and the Shift keys move it,
// the clipboard takes it.
#pragma once

#include "View.h"

namespace pell::viewer {

bool CopySelection(View& v);
void SelectAll(View& v);
void ClearSelection(View& v);
void Select(View& v, FileOffset anchor, FileOffset caret);
// Scrolls bytes [from, to) of the document into view, their start first,
// with `context` rows around them where the window has room.
void Reveal(View& v, FileOffset from, FileOffset to, uint32_t context = 0);
// Ctrl+A, Ctrl+C and the Shift keys; false for keys it does not take.
bool OnSelectionKey(View& v, WPARAM key);
void OnMouseDown(View& v, int x, int y, bool shift);
void OnMouseMove(View& v, int x, int y);
void OnMouseUp(View& v);
// The capture ended, by the button's release or not.
void EndDrag(View& v);
// A drag held past the window's edge scrolls on, on this timer, by as many
// rows (and columns) as the pointer is past the edge.
inline constexpr UINT_PTR kDragTimer = 2;
inline constexpr UINT kDragTick = 50;  // ms
void OnDragTimer(View& v);
void OnDoubleClick(View& v, int x, int y);

}  // namespace pell::viewer
