/*
 * Loads and closes the plug-in's window, turning an exception that escapes the plug-in into a
 * false return.
 */
#include "PluginCalls.h"

bool GuardedListLoad(ListLoadProc* listLoad, HWND parent, char* file, HWND& window) {
  // A fault skips the later assignment, so null must already be there.
  window = nullptr;
  return GuardedResult(window, listLoad, parent, file, static_cast<int>(lcp_forceshow));
}

bool GuardedListLoad(ListLoadWProc* listLoad, HWND parent, WCHAR* file, HWND& window) {
  window = nullptr;
  return GuardedResult(window, listLoad, parent, file, static_cast<int>(lcp_forceshow));
}

bool GuardedCloseWindow(HMODULE module, HWND window, bool mayDestroy) {
  ListCloseWindowProc* close = FIND_EXPORT(module, ListCloseWindow);
  return guard::Call([&] {
    // With neither the export nor mayDestroy, the window is left alone and the call still
    // succeeds.
    if (close != nullptr) {
      close(window);
    } else if (mayDestroy) {
      DestroyWindow(window);
    }
  });
}
