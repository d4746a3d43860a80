// Zooming a view's font in steps that grow with the size, so that each
// press makes a visible change at any size.
#include "Zoom.h"

#include "Font.h"
#include "Settings.h"

namespace pell::viewer {

namespace {

const int kSteps[] = {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 28, 32, 36, 40, 48, 56, 64, 72};
constexpr int kStepCount = int(sizeof kSteps / sizeof kSteps[0]);

}  // namespace

int ZoomedPoints(int points, int steps) {
  for (; steps > 0; --steps) {
    int i = 0;
    while (i < kStepCount - 1 && kSteps[i] <= points) ++i;
    points = kSteps[i] > points ? kSteps[i] : points;
  }
  for (; steps < 0; ++steps) {
    int i = kStepCount - 1;
    while (i > 0 && kSteps[i] >= points) --i;
    points = kSteps[i] < points ? kSteps[i] : points;
  }
  return points < kMinPoints ? kMinPoints : points > kMaxPoints ? kMaxPoints : points;
}

void SetZoom(View& v, int points) {
  points = ZoomedPoints(points, 0);
  if (points == v.points) return;
  v.points = points;
  FollowDpi(v, v.dpi);
  SaveSetting(kZoomSetting, points);
}

void ZoomIn(View& v) { SetZoom(v, ZoomedPoints(v.points, 1)); }
void ZoomOut(View& v) { SetZoom(v, ZoomedPoints(v.points, -1)); }
void ZoomReset(View& v) { SetZoom(v, kDefaultPoints); }

bool OnZoomKey(View& v, WPARAM key) {
  if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return false;
  switch (key) {
    case VK_OEM_PLUS:  // with Shift or without: where the plus sits varies
    case VK_ADD: ZoomIn(v); return true;
    case VK_OEM_MINUS:
    case VK_SUBTRACT: ZoomOut(v); return true;
    case '0':
    case VK_NUMPAD0: ZoomReset(v); return true;
    default: return false;
  }
}

void OnZoomWheel(View& v, int delta) {
  v.wheelZoom += delta;
  int notches = v.wheelZoom / WHEEL_DELTA;
  if (!notches) return;
  v.wheelZoom -= notches * WHEEL_DELTA;
  SetZoom(v, ZoomedPoints(v.points, notches));
}

}  // namespace pell::viewer
