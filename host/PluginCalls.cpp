#include "Plugin.h"
#include "PluginGuard.h"

bool GuardedListLoad(ListLoadFn listLoad, HWND parent, char* file, HWND& window) {
  struct Call {
    ListLoadFn fn;
    HWND parent;
    char* file;
    HWND result;
  } call{listLoad, parent, file, nullptr};
  bool ok = guard::Run(
      [](void* p) {
        auto* c = static_cast<Call*>(p);
        c->result = c->fn(c->parent, c->file, kListLoadFlags);
      },
      &call);
  window = ok ? call.result : nullptr;
  return ok;
}

bool GuardedCloseWindow(HMODULE module, HWND window) {
  struct Call {
    HMODULE module;
    HWND window;
  } call{module, window};
  return guard::Run(
      [](void* p) {
        auto* c = static_cast<Call*>(p);
        auto close = reinterpret_cast<ListCloseWindowFn>(
            reinterpret_cast<void*>(GetProcAddress(c->module, "ListCloseWindow")));
        if (close != nullptr) {
          close(c->window);
        } else {
          DestroyWindow(c->window);
        }
      },
      &call);
}

bool GuardedListOpnFile(ListOpnFileFn listOpnFile, HWND window, char* file) {
  struct Call {
    ListOpnFileFn fn;
    HWND window;
    char* file;
  } call{listOpnFile, window, file};
  return guard::Run(
      [](void* p) {
        auto* c = static_cast<Call*>(p);
        c->fn(c->window, c->file);
      },
      &call);
}
