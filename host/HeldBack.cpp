#include "HeldBack.h"

#include <shellapi.h>

#include "PellLoader.h"

namespace {

struct Held {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A user cannot drop or close more often than this during one call.
const int kMaxHeld = 16;
Held g_held[kMaxHeld];
int g_heldCount = 0;

void Release(const Held& h) {
  if (h.message == WM_DROPFILES) DragFinish(reinterpret_cast<HDROP>(h.wParam));
}

}  // namespace

void ReleaseHeldBack() {
  int count = g_heldCount;
  g_heldCount = 0;
  for (int i = 0; i < count; ++i) {
    const Held& h = g_held[i];
    // Nobody takes it when the window is gone; a drop must still be released.
    if (g_mainForm.handle == nullptr || !PostMessageA(g_mainForm.handle, h.message, h.wParam, h.lParam)) Release(h);
  }
}

void HoldBack(UINT message, WPARAM wParam, LPARAM lParam) {
  Held h{message, wParam, lParam};
  if (g_heldCount == kMaxHeld) {
    Release(h);
    return;
  }
  g_held[g_heldCount++] = h;
}
