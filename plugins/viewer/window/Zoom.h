// The font's size, which the user zooms: Ctrl with the wheel, Plus, Minus
// and 0. Kept in the settings for the next view.
#pragma once

#include "View.h"

namespace pell::viewer {

inline constexpr int kMinPoints = 6, kMaxPoints = 72;
inline constexpr char kZoomSetting[] = "FontSize";  // points, kMinPoints to kMaxPoints

// The size `steps` zoom steps from `points` (negative: smaller), within the
// bounds; a size between two steps goes to the next one that way.
int ZoomedPoints(int points, int steps);
// The font of `points` for the view, remembered.
void SetZoom(View& v, int points);
void ZoomIn(View& v);
void ZoomOut(View& v);
void ZoomReset(View& v);
// Ctrl with Plus, Minus or 0, on the main keys or the keypad.
bool OnZoomKey(View& v, WPARAM key);
// Ctrl with the wheel: a step a notch.
void OnZoomWheel(View& v, int delta);

}  // namespace pell::viewer
