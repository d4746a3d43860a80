#include "PluginCalls.h"

#include "PluginGuard.h"

bool GuardedListLoad(ListLoadProc* listLoad, HWND parent, char* file, HWND& window) {
  HWND result = nullptr;
  bool ok = guard::Call([&] { result = listLoad(parent, file, lcp_forceshow); });
  window = ok ? result : nullptr;
  return ok;
}

bool GuardedCloseWindow(HMODULE module, HWND window, bool mayDestroy) {
  ListCloseWindowProc* close = FIND_EXPORT(module, ListCloseWindow);
  return guard::Call([&] {
    if (close != nullptr) {
      close(window);
    } else if (mayDestroy) {
      DestroyWindow(window);
    }
  });
}

bool GuardedListOpnFile(ListOpnFileProc* listOpnFile, HWND window, char* file) {
  return guard::Call([&] { listOpnFile(window, file); });
}
